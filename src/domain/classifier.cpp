// The two pin configuration classifiers: ordered rules over the direction
// letters of a few pins (and, for peripherals, the flow-control pin).
#include "domain/classifier.h"

#include <cstdlib>
#include <cstring>

namespace harnex {
namespace {

// Turns the direction letters of a record's pins into a configuration code by trying rules in
// order, the first match winning. The public classifiers first sort a record by pins 2 and 3 into
// group A or B, then hand it to that group's rules; a record in neither group, or one that no rule
// fits, gives "call". A blank test matches only a space, so a pin marked N counts as not blank.
// Nothing is stored between calls.
bool is_t(const device_record& r, int pin) { return pin_direction(r, pin) == 'T'; }
bool is_f(const device_record& r, int pin) { return pin_direction(r, pin) == 'F'; }
bool blank(const device_record& r, int pin) { return pin_direction(r, pin) == ' '; }

// Group A sends on pin 2 and receives on pin 3; group B the reverse.
bool in_group_a(const device_record& r) { return is_f(r, 2) || is_t(r, 3); }
// Group A is tested first, so the groups never overlap: pins 2 and 3 both T, or both F, count as
// A.
bool in_group_b(const device_record& r) { return !in_group_a(r) && (is_t(r, 2) || is_f(r, 3)); }

const char* classify_computer_group_a(const device_record& r) {
    if (is_f(r, 4) && is_t(r, 20)) return "C04";
    if (is_f(r, 4) && is_f(r, 20)) {
        if (blank(r, 5) && blank(r, 6) && blank(r, 8)) return "C08";
        if (!blank(r, 5) && !blank(r, 8) && blank(r, 6)) return "C11";
        return "C01";
    }
    if (is_f(r, 4) && blank(r, 20)) return "C05";
    if (blank(r, 4) && is_f(r, 20)) return "C07";
    return "call";
}

const char* classify_computer_group_b(const device_record& r) {
    // Must precede the pin 20 rules: with pins 8, 11 and 20 at T and 19 blank, the record is C03,
    // not C02.
    if (is_t(r, 8) && (is_t(r, 4) || is_t(r, 20))) return "C03";
    if (is_t(r, 20)) {
        if (blank(r, 4) && blank(r, 5) && blank(r, 6) && blank(r, 8)) return "C12";
        if (is_t(r, 11) && blank(r, 19)) return "C02";
        // Pin 11 at T gets here only when pin 19 is not blank.
        if (is_t(r, 11) || is_t(r, 19)) return "C09";
        if (blank(r, 11) && blank(r, 19) && !(blank(r, 5) && blank(r, 6) && blank(r, 8)))
            return "C14";
        return "call";
    }
    if (is_t(r, 4)) return "call";
    if (is_f(r, 6) || is_f(r, 8)) return "C10";
    if (is_t(r, 5) && blank(r, 6) && blank(r, 8)) return "C13";
    if (blank(r, 5) && blank(r, 6) && blank(r, 8)) return "C06";
    if (is_t(r, 5) && is_t(r, 8)) return "C15";
    return "call";
}

// Expects pin 20 at F, which the caller has checked. A flow pin of 19, 11 or 4 that is not itself
// F falls through: flow 11 with pins 11 and 4 blank ends as P06.
const char* classify_peripheral_dtr_driven(const device_record& r, int flow) {
    if (flow == 19 && is_f(r, 19)) {
        if (!blank(r, 6) && blank(r, 5) && blank(r, 8)) return "P13";
        if (blank(r, 5) && blank(r, 6) && blank(r, 8)) return "call";
        return "P01";
    }
    if (flow == 11 && is_f(r, 11)) {
        if (blank(r, 4)) return "P07";
        if (!is_t(r, 5) && !is_t(r, 6) && !is_t(r, 8)) return "P04";
        return "P05";
    }
    if (flow == 4 && is_f(r, 4)) return "P09";
    if (flow == 20) {
        if (!is_f(r, 4)) return "P11";
        if (blank(r, 8) && blank(r, 11) && blank(r, 19)) return "P08";
        return "P03";
    }
    if (flow == 0 && is_f(r, 4)) return "P10";
    if (!is_f(r, 4)) return "P06";
    if (flow == 25 && is_t(r, 5) && is_t(r, 6) && is_t(r, 8) && is_f(r, 25)) return "P15";
    return "call";
}

}  // namespace

int flow_control_pin(const device_record& record) {
    // The field has no terminating zero, so strtol needs a copy with one. A blank field reads as
    // 0.
    char field[sizeof record.flow_control + 1];
    std::memcpy(field, record.flow_control, sizeof record.flow_control);
    field[sizeof record.flow_control] = '\0';
    return static_cast<short>(std::strtol(field, nullptr, 10));
}

const char* classify_computer_config(const device_record& r) {
    // Comes before the groups because pin 2 at T and pin 3 at F also make group B, whose rules
    // would answer C03 if pin 20 were T.
    if (is_t(r, 1) && is_t(r, 2) && is_f(r, 3) && is_f(r, 4) && is_t(r, 6) && is_f(r, 7) &&
        is_t(r, 8))
        return "C16";
    if (in_group_a(r)) return classify_computer_group_a(r);
    if (in_group_b(r)) return classify_computer_group_b(r);
    return "call";
}

const char* classify_peripheral_config(const device_record& r) {
    if (in_group_a(r)) {
        const int flow = flow_control_pin(r);
        if (is_f(r, 20)) return classify_peripheral_dtr_driven(r, flow);
        // Only reached when pin 20 is not F.
        if (flow == 0 && is_f(r, 4) && is_t(r, 5)) return "P02";
        if (flow == 4 && is_f(r, 4) && is_t(r, 5)) return "P12";
        return "call";
    }
    if (in_group_b(r)) {
        if (is_f(r, 8) && blank(r, 4) && blank(r, 5) && blank(r, 6) && blank(r, 20)) return "P14";
        return "call";
    }
    return "call";
}

const char* classify_for_type(char type, const device_record& record) {
    return is_computer_side(type) ? classify_computer_config(record)
                                  : classify_peripheral_config(record);
}

}  // namespace harnex
