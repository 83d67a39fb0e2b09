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
#include "util/strings.h"
#include "util/wrap.h"

namespace harnex {
namespace {

// The first three characters of the code with a NUL added, because the record's field is
// fixed-width and need not end in one.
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
        const std::size_t faults_begin = note_ends_.size();
        if (plan_.made && plan_.standard == standard_fit::wrong)
            for (const std::string& fault :
                 cable_faults(plan_.left, plan_.right, plan_.standard_nets, numbering_))
                add(fault);
        const std::size_t faults_end = note_ends_.size();
        for (const net& wires : plan_.cable.nets) add_loop_note(wires);
        for (const char side : {'L', 'R'}) add_pacing_note(side);
        for (const char side : {'L', 'R'}) add_clock_notes(side);
        for (const char side : {'L', 'R'}) add_unknown_notes(side);
        for (const char side : {'L', 'R'}) add_ground_note(side);
        if (lines_.size() > room) cut(faults_begin, faults_end, room);
        return std::move(lines_);
    }

private:
    // The first line of note `note`, counted among the notes.
    std::size_t line_of(std::size_t note) const { return note == 0 ? 0 : note_ends_[note - 1]; }
    // How many lines notes [first, end) take.
    std::size_t lines_of(std::size_t first, std::size_t end) const { return line_of(end) - line_of(first); }

    void append_notes(std::vector<std::string>& to, std::size_t first, std::size_t end) const {
        to.insert(to.end(), lines_.begin() + static_cast<std::ptrdiff_t>(line_of(first)),
                  lines_.begin() + static_cast<std::ptrdiff_t>(line_of(end)));
    }

    // Keeps as many faults as leave room for the other notes and a line
    // that counts what is left out; when the other notes alone take more
    // than that room, no fault, and as many of the other notes, in order, as
    // fit above that line.
    void cut(std::size_t faults_begin, std::size_t faults_end, std::size_t room) {
        const std::size_t notes = note_ends_.size();
        const std::size_t faults = faults_end - faults_begin;
        const std::size_t others = lines_.size() - lines_of(faults_begin, faults_end);
        std::vector<std::string> kept;
        if (others + 1 <= room) {
            std::size_t last = faults_begin;
            while (last < faults_end && others + lines_of(faults_begin, last + 1) + 1 <= room) ++last;
            append_notes(kept, 0, last);
            kept.push_back(more_line(faults_end - last));
            append_notes(kept, faults_end, notes);
        } else {
            const std::size_t marker = lines_of(0, faults_begin);
            std::size_t last = faults_end;
            while (last < notes && marker + lines_of(faults_end, last + 1) + 1 <= room) ++last;
            append_notes(kept, 0, faults_begin);
            append_notes(kept, faults_end, last);
            kept.push_back(more_line(faults + notes - last));
        }
        lines_ = std::move(kept);
    }

    static std::string more_line(std::size_t left_out) {
        return "... and " + std::to_string(left_out) + " more: press P for the page.";
    }

    const device_pins& of(char side) const { return side == 'L' ? plan_.left : plan_.right; }

    // A pin that the DE-9 numbering lacks keeps its DB25 number.
    std::string label(const pin_ref& pin) const {
        const int shown = numbering_.shown(pin);
        return pin_label(of(pin.side), pin.pin, shown == 0 ? pin.pin : shown);
    }

    std::string labels(const std::vector<pin_ref>& pins) const {
        std::vector<std::string> each;
        for (const pin_ref& pin : pins) each.push_back(label(pin));
        return spoken_list(each);
    }

    // One note, wrapped into lines.
    void add(const std::string& text) {
        for (std::string& line : wrap_words(text, diagram_width)) lines_.push_back(std::move(line));
        note_ends_.push_back(lines_.size());
    }

    // What a loop on a device's own connector is for: its output turns on
    // its own inputs.
    void add_loop_note(const net& wires) {
        const auto driver = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return of(p.side).is_output(p.pin);
        });
        if (driver == wires.end()) return;
        std::vector<pin_ref> looped;
        for (const pin_ref& p : wires)
            if (p.side == driver->side && of(p.side).is_input(p.pin)) looped.push_back(p);
        if (looped.empty()) return;
        const std::string list = labels(looped);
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

    // The inputs of the other device that the busy line reaches and that it
    // can be paced over.
    std::vector<pin_ref> paced_inputs(const device_pins& peripheral, char side) const {
        const net_index index(plan_.cable.nets);
        const char computer = other_side(side);
        std::vector<pin_ref> inputs;
        for (int pin = 1; pin <= pin_count; ++pin)
            if (of(computer).is_pacing_input(pin) &&
                index.joined({side, peripheral.busy_pin}, {computer, pin}))
                inputs.push_back({computer, pin});
        return inputs;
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
        const std::vector<pin_ref> paced = paced_inputs(peripheral, side);
        // A modem cannot pass RTS on: only one that stops sending while RTS
        // is off is paced by it.
        const bool only_dce_rts = std::all_of(paced.begin(), paced.end(), [&](const pin_ref& p) {
            return of(p.side).is_dce_like() && of(p.side).is_named(p.pin, "RTS");
        });
        if (!paced.empty() && only_dce_rts) {
            add("The " + busy + " of the " + device + " reaches " + labels(paced) + " of the " +
                side_name(computer) +
                " device: that paces only a device that stops sending while RTS is off (on a "
                "modem that switches its carrier with RTS it drops the carrier); " +
                (peripheral.refuses_xon ? "otherwise it cannot be paced."
                                        : "otherwise pace it by XON/XOFF."));
            return;
        }
        if (!paced.empty()) {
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

    // Whether the clock pin is wired to a clock of the other device.
    bool clock_wired(const pin_ref& pin) const {
        const net_index index(plan_.cable.nets);
        const device_pins& other = of(other_side(pin.side));
        for (int p = 1; p <= pin_count; ++p)
            if (other.is_clock(p) && index.joined(pin, {other_side(pin.side), p})) return true;
        return false;
    }

    // Whether a clock left open deserves a note. ETC stands in for TC: a TC
    // left open needs none while the side's ETC is wired, and an ETC none
    // on a side that has a TC (the TC's own note says enough).
    bool clock_left_open_matters(const pin_ref& pin) const {
        const device_pins& device = of(pin.side);
        auto any = [&](std::string_view name, bool wired) {
            for (int p = 1; p <= pin_count; ++p)
                if (device.is_clock(p) && device.is_named(p, name) &&
                    (!wired || clock_wired({pin.side, p})))
                    return true;
            return false;
        };
        if (device.is_named(pin.pin, "TC")) return !any("ETC", true);
        if (device.is_named(pin.pin, "ETC")) return !any("TC", false);
        return true;
    }

    // Clocks that one device gives and the other cannot take, or takes and
    // the other does not give.
    void add_clock_notes(char side) {
        std::vector<pin_ref> given, taken;
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref clock{side, pin};
            if (!of(side).is_clock(pin) || clock_wired(clock) || !clock_left_open_matters(clock))
                continue;
            (of(side).is_output(pin) ? given : taken).push_back(clock);
        }
        const std::string device = std::string("The ") + side_name(side) + " device";
        const std::string other = std::string(side_name(other_side(side))) + " device";
        const std::string only_async =
            ": the pair works only if both devices can run asynchronously.";
        if (!given.empty())
            add(device + " gives clocks on " + labels(given) + ", which the " + other +
                " cannot take" + only_async);
        if (!taken.empty())
            add(device + " takes clocks on " + labels(taken) + ", which the " + other +
                " does not give" + only_async);
    }

    // Whether an output of either device is in the pin's net.
    bool driven(const pin_ref& pin) const {
        for (const net& wires : plan_.cable.nets)
            if (std::find(wires.begin(), wires.end(), pin) != wires.end())
                return std::any_of(wires.begin(), wires.end(),
                                   [&](const pin_ref& p) { return of(p.side).is_output(p.pin); });
        return false;
    }

    // Inputs whose signal the program does not know, left open.
    void add_unknown_notes(char side) {
        static constexpr std::pair<int, const char*> standard_pins[] = {
            {4, "RTS"}, {5, "CTS"}, {6, "DSR"},  {8, "DCD"},
            {15, "TC"}, {17, "RC"}, {20, "DTR"}, {24, "ETC"}};
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref input{side, pin};
            if (!of(side).is_unknown_input(pin) || driven(input)) continue;
            std::string text =
                label(input) + " of the " + side_name(side) + " device is left open: ";
            const auto standard =
                std::find_if(std::begin(standard_pins), std::end(standard_pins),
                             [&](const auto& entry) { return entry.first == pin; });
            if (standard != std::end(standard_pins))
                text += std::string("it may be the standard ") + standard->second +
                        "; check the record.";
            else
                text += "its signal is not one the program knows.";
            add(text);
        }
    }

    void add_ground_note(char side) {
        const int ground = of(side).signal_ground;
        // A ground on pin 7, its usual place on a 25-pin connector, needs no note. The test uses
        // the stored pin number; the numbering chosen for display changes only the number printed.
        if (ground == 0 || ground == 7) return;
        add(std::string("The signal ground of the ") + side_name(side) + " device is pin " +
            std::to_string(numbering_.shown({side, ground})) + ".");
    }

    const cable_plan& plan_;
    const pin_numbering& numbering_;
    std::vector<std::string> lines_;
    std::vector<std::size_t> note_ends_;  // the line after each note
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
        // A diagram outcome gets here when the pair has a diagram but no cable could be shown for
        // it; it shares the text for too few signals, and the plan's obstacles give the particular
        // reasons.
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

// Reduces a diagram's nets to what these two devices really have, keeping the order of nets and
// pins. Pins with neither a signal nor a ground go first, and then nets that no longer do
// anything.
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
        // A net needs two pins to be a wire and an output or ground to hold its level. If L6, L8
        // and R20 are joined and R20 carries no signal, two inputs remain with nothing driving
        // them, so the whole net is dropped.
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
