// Choosing between the standard diagram and a cable made for the pair.
#include "domain/cable_plan.h"

#include <array>
#include <cstdio>

#include "domain/cable_maker.h"
#include "domain/device_pins.h"
#include "domain/pair_check.h"
#include "domain/standard_wiring.h"

namespace harnex {
namespace {

std::array<char, 4> stored_code(const device_record& record) {
    return {record.pin_config[0], record.pin_config[1], record.pin_config[2], '\0'};
}

// Without a diagram, the computer side still goes on the left.
bool computer_chosen_second(const device_record& first, const device_record& second) {
    return read_device_pins(first).peripheral && !read_device_pins(second).peripheral;
}

}  // namespace

std::vector<const char*> lookup_message(lookup_outcome outcome) {
    switch (outcome) {
        case lookup_outcome::first_not_stored:
            return {"The first device you selected is not stored in the data base",
                    "properly.  Please consult your dealer."};
        case lookup_outcome::second_not_stored:
            return {"The second device you selected is not stored in the data base",
                    "properly.  Please consult your dealer."};
        case lookup_outcome::two_peripherals:
            return {"We are sorry but that configuration cannot be cabled", "together."};
        case lookup_outcome::diagram:
        case lookup_outcome::too_few_signals:
            return {"There are not enough control signals present to allow the",
                    "interface to function properly.  Please consult your vendor",
                    "for advice."};
        case lookup_outcome::unknown_family:
            break;
    }
    return {"Sorry, but we are unable to hook up that at this time.",
            "Please consult your dealer."};
}

std::string made_cable_marker(const hookup_lookup& lookup) {
    if (lookup.outcome != lookup_outcome::diagram)
        return "Made for these two devices: no standard diagram suits.";
    char marker[80];
    std::snprintf(marker, sizeof marker,
                  "Made for these two devices: diagram G%02d does not suit them.",
                  lookup.diagram);
    return marker;
}

cable_plan plan_cable(const device_record& first, const device_record& second) {
    cable_plan plan;
    plan.lookup = look_up_diagram(stored_code(first).data(), stored_code(second).data());
    if (plan.lookup.outcome == lookup_outcome::two_peripherals) return plan;
    plan.swapped = plan.lookup.outcome == lookup_outcome::diagram
                       ? plan.lookup.swapped
                       : computer_chosen_second(first, second);
    const device_record& left = plan.swapped ? second : first;
    const device_record& right = plan.swapped ? first : second;

    if (plan.lookup.outcome == lookup_outcome::diagram) {
        if (const wiring_diagram* standard = standard_wiring(plan.lookup.diagram)) {
            plan.standard_faults = cable_faults(left, right, standard->nets);
            if (plan.standard_faults.empty()) {
                plan.standard = standard_fit::right;
                plan.cable = *standard;
                return plan;
            }
            plan.standard = standard_fit::wrong;
        }
    }
    plan.obstacles = cabling_obstacles(left, right);
    if (!plan.obstacles.empty()) return plan;
    plan.made = true;
    plan.cable = make_cable(left, right);
    plan.cable.notes.insert(plan.cable.notes.begin(), made_cable_marker(plan.lookup));
    return plan;
}

std::vector<std::string> cable_note_lines(const cable_plan& plan, const pin_numbering&) {
    return plan.cable.notes;
}

}  // namespace harnex
