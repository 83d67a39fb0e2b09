// The device record: one computer, modem, printer or terminal, exactly as
// stored in database.dat (372 bytes of fixed-width, space-padded text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace harnex {

inline constexpr int pin_count = 25;

struct pin_entry {
    char abbreviation[4];  // signal abbreviation, blank-padded
    char direction;        // 'T' to the device, 'F' from it, 'N' n/a, ' ' none
    char zero;             // always 0
};

struct device_record {
    char company[30];
    char product[50];
    char port[20];
    char pin_config[3];  // a pin configuration code such as "C04"
    char config_end;     // always 0
    pin_entry pins[pin_count];  // pin 1 first
    char flow_control[10];
    char xon[3];
    char ack[3];
    char note1[50];
    char note2[50];
    char line_end[2];  // CR LF
};

inline constexpr std::size_t record_size = 372;

static_assert(sizeof(pin_entry) == 6);
static_assert(sizeof(device_record) == record_size);
static_assert(offsetof(device_record, product) == 30);
static_assert(offsetof(device_record, port) == 80);
static_assert(offsetof(device_record, pin_config) == 100);
static_assert(offsetof(device_record, config_end) == 103);
static_assert(offsetof(device_record, pins) == 104);
static_assert(offsetof(device_record, flow_control) == 254);
static_assert(offsetof(device_record, xon) == 264);
static_assert(offsetof(device_record, ack) == 267);
static_assert(offsetof(device_record, note1) == 270);
static_assert(offsetof(device_record, note2) == 320);
static_assert(offsetof(device_record, line_end) == 370);

// The direction letter of pin n (1 to 25).
inline char pin_direction(const device_record& record, int pin) {
    return record.pins[pin - 1].direction;
}

// A record as this system writes a new one: every text field blank, the
// zero bytes after the code and each pin, and the CR LF line end.
inline device_record blank_record() {
    device_record record;
    std::memset(&record, ' ', sizeof record);
    record.config_end = '\0';
    for (pin_entry& pin : record.pins) pin.zero = '\0';
    record.line_end[0] = '\r';
    record.line_end[1] = '\n';
    return record;
}

// Whether the device sends or receives data on pin 2 or 3 (letter T or F):
// then a cable can be made for it even when no pin configuration fits it.
inline bool has_data_pin(const device_record& record) {
    for (int pin : {2, 3})
        if (pin_direction(record, pin) == 'T' || pin_direction(record, pin) == 'F') return true;
    return false;
}

// A fixed-width field as a NUL-terminated text: the field's bytes, cut at
// the first zero byte.
template <std::size_t width>
std::array<char, width + 1> field_text(const char (&field)[width]) {
    std::array<char, width + 1> text{};
    std::memcpy(text.data(), field, width);
    return text;
}

}  // namespace harnex
