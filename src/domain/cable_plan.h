// What the cable design shows for two chosen devices: the standard diagram,
// without the wires to pins the two devices do not use, when it is right for
// both records; else a cable made for the pair; else why no cable can be
// made. And the notes under the cable, made for the pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "domain/device_pins.h"
#include "domain/hookup_tables.h"
#include "domain/pin_numbering.h"
#include "domain/record.h"
#include "domain/wiring.h"

namespace harnex {

enum class standard_fit { none, right, wrong };

struct cable_plan {
    hookup_lookup lookup;
    bool swapped = false;                      // the second chosen device is on the left
    device_pins left, right;                   // the two devices in the screen's order
    standard_fit standard = standard_fit::none;
    std::vector<std::string> standard_faults;  // why the standard diagram, as shown, is wrong
    std::vector<net> standard_nets;            // the standard diagram as shown, when wrong
    bool made = false;                         // the cable was made for the pair
    // The cable shown: its nets (none when there is no cable) and its note
    // lines in DB25 numbers (cable_note_lines gives them in others).
    wiring_diagram cable;
    std::vector<std::string> obstacles;        // why no cable can be right
};

// Records in the order they were chosen.
cable_plan plan_cable(const device_record& first, const device_record& second);

// The nets as the pair is shown them: each pin that carries nothing on its
// device left out, then each net that keeps fewer than two pins, or neither
// an output nor a ground, left out.
std::vector<net> shown_nets(const device_pins& left, const device_pins& right,
                            const std::vector<net>& nets);

// The lines the design shows, without their line ends, when the tables give
// no diagram (for a diagram outcome: the lines for too few control signals).
std::vector<const char*> lookup_message(lookup_outcome outcome);

// The note lines under the cable's drawing, in the pin numbers shown, each
// at most diagram_width characters: what the cable is (the standard
// diagram and the two codes, or the marker of a made cable followed by the
// standard diagram's faults), what each loop on a device's own connector is
// for, how a printer or terminal is paced, clocks that one device gives or
// takes and the other cannot match, inputs left open because the program
// does not know their signal, and a signal ground that is not on pin 7. None
// when there is no cable. Where they take more than room lines, only as many
// faults are kept as leave room for the other notes and for "... and N
// more: press P for the page." in place of the rest.
std::vector<std::string> cable_note_lines(const cable_plan& plan, const pin_numbering& numbering,
                                          std::size_t room = SIZE_MAX);

// The first note of a made cable.
std::string made_cable_marker(const hookup_lookup& lookup);

}  // namespace harnex
