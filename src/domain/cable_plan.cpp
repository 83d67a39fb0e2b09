// Choosing between the standard diagram and a cable made for the pair, and
// the notes for the pair.
#include "domain/cable_plan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "domain/cable_maker.h"
#include "domain/hookup_drawing.h"
#include "domain/pair_check.h"
#include "domain/standard_wiring.h"
#include "util/wrap.h"

namespace harnex {
namespace {

std::array<char, 4> stored_code(const device_record& record) {
    return {record.pin_config[0], record.pin_config[1], record.pin_config[2], '\0'};
}

// Notes for one cable, written in the numbers shown.
class note_writer {
public:
    note_writer(const cable_plan& plan, const pin_numbering& numbering)
        : plan_(plan), numbering_(numbering) {}

    std::vector<std::string> lines(std::size_t room) {
        add(plan_.made ? made_cable_marker(plan_.lookup)
                       : "Standard diagram " + diagram_key(plan_.lookup.diagram) + " (" +
                             plan_.left.code + " with " + plan_.right.code + ").");
        // Under the marker of a made cable, why the standard diagram does
        // not suit the pair.
        const std::size_t faults_begin = lines_.size();
        std::vector<std::size_t> fault_ends;
        if (plan_.made && plan_.standard == standard_fit::wrong)
            for (const std::string& fault :
                 cable_faults(plan_.left, plan_.right, plan_.standard_nets, numbering_)) {
                add(fault);
                fault_ends.push_back(lines_.size());
            }
        for (const net& wires : plan_.cable.nets) add_loop_note(wires);
        for (const char side : {'L', 'R'}) add_pacing_note(side);
        for (const char side : {'L', 'R'}) add_ground_note(side);
        if (lines_.size() > room) cut_faults(faults_begin, fault_ends, room);
        return std::move(lines_);
    }

private:
    // Keeps as many faults as leave room for the other notes and a line
    // that counts the faults left out.
    void cut_faults(std::size_t begin, const std::vector<std::size_t>& ends, std::size_t room) {
        if (ends.empty()) return;
        const std::size_t others = lines_.size() - (ends.back() - begin);
        std::size_t kept = 0;
        while (kept < ends.size() && others + (ends[kept] - begin) + 1 <= room) ++kept;
        const std::size_t kept_end = kept == 0 ? begin : ends[kept - 1];
        const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(kept_end);
        lines_.erase(at, lines_.begin() + static_cast<std::ptrdiff_t>(ends.back()));
        lines_.insert(at, "... and " + std::to_string(ends.size() - kept) +
                              " more: press P for the page.");
    }

    const device_pins& of(char side) const { return side == 'L' ? plan_.left : plan_.right; }

    std::string label(const pin_ref& pin) const {
        return pin_label(of(pin.side), pin.pin, numbering_.shown(pin));
    }

    void add(const std::string& text) {
        for (std::string& line : wrap_words(text, diagram_width)) lines_.push_back(std::move(line));
    }

    // What a loop on a device's own connector is for: its output turns on
    // its own inputs.
    void add_loop_note(const net& wires) {
        const auto driver = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return of(p.side).is_output(p.pin);
        });
        if (driver == wires.end()) return;
        std::vector<std::string> looped;
        for (const pin_ref& p : wires)
            if (p.side == driver->side && of(p.side).is_input(p.pin)) looped.push_back(label(p));
        if (looped.empty()) return;
        std::string list = looped.front();
        for (std::size_t i = 1; i < looped.size(); ++i)
            list += (i + 1 == looped.size() ? " and " : ", ") + looped[i];
        const std::string side = driver->side == 'L' ? "Left" : "Right";
        const std::string output = label(*driver);
        // A modem's outputs answer its inputs: such a loop works only where
        // the device holds the output on by itself.
        const std::string condition =
            of(driver->side).is_dce_like()
                ? ", if the device holds " + output + " on by itself (see its switches)"
                : "";
        add(side + "-side loop: " + output + " turns on " + list + condition + ".");
    }

    bool busy_reaches(const device_pins& peripheral, char side) const {
        const net_index index(plan_.cable.nets);
        const char computer = other_side(side);
        for (int pin = 1; pin <= pin_count; ++pin)
            if (of(computer).is_pacing_input(pin) &&
                index.joined({side, peripheral.busy_pin}, {computer, pin}))
                return true;
        return false;
    }

    // How a printer or terminal is kept from losing data: by its busy line,
    // by XON/XOFF, or not at all.
    void add_pacing_note(char side) {
        const device_pins& peripheral = of(side);
        const char computer = other_side(side);
        if (!peripheral.peripheral || of(computer).peripheral) return;
        const std::string device = std::string(side_name(side)) + " device";
        if (peripheral.busy_pin == 0) {
            if (peripheral.refuses_xon)
                add("The " + device +
                    " has no busy line and does not send XON/XOFF: it cannot be paced.");
            else
                add("The " + device + " has no busy line: pace it by XON/XOFF.");
            return;
        }
        const std::string busy = "busy line " + label({side, peripheral.busy_pin});
        if (busy_reaches(peripheral, side)) {
            add("The " + busy + " of the " + device + " paces the other.");
            return;
        }
        const std::string lost =
            "No input of the " + std::string(side_name(computer)) + " device can take the " + busy;
        if (peripheral.refuses_xon)
            add(lost + ", and the " + device + " does not send XON/XOFF: it cannot be paced.");
        else
            add(lost + ": pace the " + device + " by XON/XOFF.");
    }

    void add_ground_note(char side) {
        const int ground = of(side).signal_ground;
        if (ground == 0 || ground == 7) return;
        add(std::string("The signal ground of the ") + side_name(side) + " device is pin " +
            std::to_string(numbering_.shown({side, ground})) + ".");
    }

    const cable_plan& plan_;
    const pin_numbering& numbering_;
    std::vector<std::string> lines_;
};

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
    return "Made for these two devices: diagram " + diagram_key(lookup.diagram) +
           " does not suit them.";
}

std::vector<net> shown_nets(const device_pins& left, const device_pins& right,
                            const std::vector<net>& nets) {
    auto of = [&](const pin_ref& p) -> const device_pins& { return p.side == 'L' ? left : right; };
    std::vector<net> shown;
    for (const net& wires : nets) {
        net kept;
        for (const pin_ref& p : wires)
            if (of(p).carries_signal(p.pin) || of(p).is_ground(p.pin)) kept.push_back(p);
        const bool held = std::any_of(kept.begin(), kept.end(), [&](const pin_ref& p) {
            return of(p).is_output(p.pin) || of(p).is_ground(p.pin);
        });
        if (kept.size() >= 2 && held) shown.push_back(std::move(kept));
    }
    return shown;
}

cable_plan plan_cable(const device_record& first, const device_record& second) {
    cable_plan plan;
    plan.lookup = look_up_diagram(stored_code(first).data(), stored_code(second).data());
    device_pins one = read_device_pins(first), two = read_device_pins(second);
    // Without a diagram, the computer side still goes on the left.
    plan.swapped = plan.lookup.outcome == lookup_outcome::diagram
                       ? plan.lookup.swapped
                       : one.peripheral && !two.peripheral;
    plan.left = std::move(plan.swapped ? two : one);
    plan.right = std::move(plan.swapped ? one : two);
    if (plan.lookup.outcome == lookup_outcome::two_peripherals) return plan;

    auto show = [&plan](std::vector<net> nets) {
        plan.cable.nets = std::move(nets);
        plan.cable.notes = cable_note_lines(plan, pin_numbering{});
    };
    if (plan.lookup.outcome == lookup_outcome::diagram) {
        if (const wiring_diagram* standard = standard_wiring(plan.lookup.diagram)) {
            std::vector<net> nets = shown_nets(plan.left, plan.right, standard->nets);
            plan.standard_faults = cable_faults(plan.left, plan.right, nets);
            if (plan.standard_faults.empty()) {
                plan.standard = standard_fit::right;
                plan.cable.number = plan.lookup.diagram;
                show(std::move(nets));
                return plan;
            }
            plan.standard = standard_fit::wrong;
            plan.standard_nets = std::move(nets);
        }
    }
    plan.obstacles = cabling_obstacles(plan.left, plan.right);
    if (!plan.obstacles.empty()) return plan;
    std::vector<net> made = make_cable(plan.left, plan.right);
    // A cable the maker could not make right is not shown: its faults say why.
    plan.obstacles = cable_faults(plan.left, plan.right, made);
    if (!plan.obstacles.empty()) return plan;
    plan.made = true;
    show(std::move(made));
    return plan;
}

std::vector<std::string> cable_note_lines(const cable_plan& plan, const pin_numbering& numbering,
                                          std::size_t room) {
    if (plan.cable.nets.empty()) return {};
    return note_writer(plan, numbering).lines(room);
}

}  // namespace harnex
