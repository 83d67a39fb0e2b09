// Main-menu choice 2: the entry form for a new device.
#pragma once

#include <array>

#include "domain/record.h"

namespace harnex {

inline constexpr int form_field_count = 59;

struct form_field {
    int row, column, length;
    int up, down, left, right;
    char* buffer;
};

// The 59 fields in order: company, product, port, each pin's abbreviation
// and direction letter, flow control, XON, ACK, two notes, device type.
extern const std::array<form_field, form_field_count> form_fields;

// 0 when left with Esc or Ctrl+C; otherwise after the insertion was tried.
int enter_device();
// The form filled with a stored record's fields (index and bytes as the
// picker gave them); once finished and confirmed, the edited device
// replaces the record. 0 when left with Esc or Ctrl+C; otherwise after the
// replacement was tried.
int edit_device(int index, const device_record& stored);
// Empties every field, as for a new device.
void form_reset_state();
// Fills the form's texts from a record: each field without its padding,
// the device type from the side its code names (none without a code).
void record_to_form(const device_record& record);
// Fills the record from the form's texts (fields 1 to 58 and the empty
// pin configuration slot).
void form_to_record(device_record& record);

}  // namespace harnex
