// What the cable design shows for two chosen devices: the standard diagram
// when it is right for both records, else a cable made for the pair, else
// why no cable can be made.
#pragma once

#include <string>
#include <vector>

#include "domain/wiring.h"
#include "domain/hookup_tables.h"
#include "domain/pin_numbering.h"
#include "domain/record.h"

namespace harnex {

enum class standard_fit { none, right, wrong };

struct cable_plan {
    hookup_lookup lookup;
    bool swapped = false;                      // the second chosen device is on the left
    standard_fit standard = standard_fit::none;
    std::vector<std::string> standard_faults;  // why the standard diagram is wrong
    bool made = false;                         // the cable was made for the pair
    wiring_diagram cable;                      // the cable shown; no nets when none
    std::vector<std::string> obstacles;        // why no cable can be right
};

// Records in the order they were chosen.
cable_plan plan_cable(const device_record& first, const device_record& second);

// The lines the design shows, without their line ends, when the tables give
// no diagram (for a diagram outcome: the lines for too few control signals).
std::vector<const char*> lookup_message(lookup_outcome outcome);

// The note lines under the cable's drawing, in the pin numbers shown, each
// at most diagram_width characters.
std::vector<std::string> cable_note_lines(const cable_plan& plan, const pin_numbering& numbering);

// The first note of a made cable.
std::string made_cable_marker(const hookup_lookup& lookup);

}  // namespace harnex
