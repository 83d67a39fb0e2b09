// Device records and database files for the device tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "domain/record.h"
#include "support/test_support.h"

namespace harnex::testing {

// Fields are blank-padded and hold no NUL: the blanks go in first, then as much of the text as
// fits. In a field of 5, "abc" becomes "abc" and two blanks, and "abcdefg" becomes "abcde".
template <std::size_t width>
void set_field(char (&field)[width], std::string_view text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// A record as this system writes it, with no pins in use.
inline device_record make_record(std::string_view company, std::string_view product = "",
                                 std::string_view port = "") {
    device_record record = blank_record();
    set_field(record.company, company);
    set_field(record.product, product);
    set_field(record.port, port);
    set_field(record.pin_config, "C04");
    return record;
}

// Pins are numbered from 1 while the array starts at 0, so pin 1 is pins[0]; the number must be at
// least 1.
inline void set_pin(device_record& record, int pin, std::string_view abbreviation, char direction) {
    set_field(record.pins[pin - 1].abbreviation, abbreviation);
    record.pins[pin - 1].direction = direction;
}

// The records' memory laid end to end, with no header or separator, so the length is the count
// times the record size.
inline std::string bytes_of(const std::vector<device_record>& records) {
    std::string bytes;
    for (const device_record& record : records)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

inline void write_database(const std::vector<device_record>& records) {
    write_file("database.dat", bytes_of(records));
}

// The whole records of database.dat.
inline std::vector<device_record> read_database() {
    std::string bytes = read_file("database.dat");
    // The division drops an incomplete record at the end: two and a half records' worth of bytes
    // give 2. A missing file reads as "" and gives none.
    std::vector<device_record> records(bytes.size() / sizeof(device_record));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(device_record));
    return records;
}

// The padding stays on, so the result has the field's full width whatever the name's length.
inline std::string company_of(const device_record& record) {
    return std::string(record.company, sizeof record.company);
}

// Records "Company 00000" and so on, in sorted order.
inline std::vector<device_record> numbered_records(int count, const char* prefix = "Company") {
    std::vector<device_record> records;
    for (int i = 0; i < count; ++i) {
        char company[32];
        // Zero-padding makes text order agree with number order: "00009" sorts before "00010",
        // where a bare "9" would sort after "10". That holds up to 99999.
        std::snprintf(company, sizeof company, "%s %05d", prefix, i);
        records.push_back(make_record(company, "Model", "COM1"));
    }
    return records;
}

// Files in the current folder besides database.dat and its backup.
inline int stray_files() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "database.dat" && entry.path().filename() != "database.bak")
            ++count;
    return count;
}

}  // namespace harnex::testing
