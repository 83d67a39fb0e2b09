// Parses the starter device list.
#include "devices/device_list.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "devices/abbreviations.h"
#include "devices/database.h"
#include "entry/classifier.h"
#include "util/strings.h"

namespace harnex {
namespace {

// Turns a text of devices into sorted database records, one block of "key: value" lines at a time.
// Each key line passes through set_key into a device_block, which holds the record being filled
// beside what only the parsing needs. A blank line or the end of the text closes the block;
// finish_block then checks it and writes its code into the record. The first problem stops the
// parse: the helpers describe it in problem, and build_device_list adds the line number.
struct device_block {
    device_record record;
    char type = ' ';
    std::string expect;
    std::vector<std::string> seen_keys;
};

// Returns a view into the caller's text, not a copy. A '\r' is dropped from the back only, which
// lets lines ending in CRLF parse like those ending in LF.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Unused bytes of a stored record are blanks, so the whole record is filled first and the fixed
// bytes are set over it. A field the block leaves out stays blank.
device_record blank_record() {
    device_record record;
    std::memset(&record, ' ', sizeof record);
    record.config_end = '\0';
    for (pin_entry& pin : record.pins) pin.zero = '\0';
    record.line_end[0] = '\r';
    record.line_end[1] = '\n';
    return record;
}

// The width comes from the array type, and a value may fill the field to its last byte, with no
// terminator. A shorter one relies on the blanks already there: a 5-character company leaves 25 of
// its 30 bytes blank.
template <std::size_t width>
bool set_field(char (&field)[width], std::string_view value, bool upper) {
    if (value.size() > width) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        field[i] = upper ? upcase_char(value[i]) : value[i];
    return true;
}

// One "pin N: ABBR D" line.
bool set_pin(device_record& record, std::string_view key, std::string_view value,
             std::string& problem) {
    int pin = 0;
    // The digits follow the four characters "pin "; for "pin 12" the loop gives 1, then 1 * 10 + 2
    // = 12.
    for (char c : key.substr(4)) {
        if (c < '0' || c > '9') {
            problem = "bad pin number";
            return false;
        }
        pin = pin * 10 + (c - '0');
    }
    if (pin < 1 || pin > pin_count) {
        problem = "pin number out of range";
        return false;
    }
    // "td f" splits into "td" and "f". Without a blank the direction is empty and fails its length
    // test below.
    std::size_t blank = value.find(' ');
    std::string_view abbreviation = value.substr(0, blank);
    std::string_view direction = blank == std::string_view::npos ? "" : trim(value.substr(blank));
    // abbreviation_name compares whole strings with blank-padded entries, so the text needs four
    // characters and a terminator: "td" becomes "TD  ".
    char padded[5] = "    ";
    if (abbreviation.empty() || abbreviation.size() > 4) {
        problem = "abbreviation must have 1 to 4 characters";
        return false;
    }
    std::memcpy(padded, abbreviation.data(), abbreviation.size());
    upcase_in_place(padded);
    if (*abbreviation_name(padded) == '\0') {
        problem = "unknown abbreviation";
        return false;
    }
    if (direction.size() != 1 || std::strchr("TFN", upcase_char(direction[0])) == nullptr) {
        problem = "direction must be T, F or N";
        return false;
    }
    // Pins count from 1 and the array from 0. The record is touched only here, after all checks
    // have passed.
    pin_entry& entry = record.pins[pin - 1];
    std::memcpy(entry.abbreviation, padded, 4);
    entry.direction = upcase_char(direction[0]);
    return true;
}

// One "key: value" line of a block.
bool set_key(device_block& block, std::string_view key, std::string_view value,
             std::string& problem) {
    device_record& record = block.record;
    std::string name(key);
    if (std::find(block.seen_keys.begin(), block.seen_keys.end(), name) != block.seen_keys.end()) {
        problem = "key given twice";
        return false;
    }
    // Recorded whatever the value is; finish_block finds missing keys by this list.
    block.seen_keys.push_back(name);
    bool fits = true;
    if (key == "company") fits = set_field(record.company, value, false);
    else if (key == "product") fits = set_field(record.product, value, false);
    else if (key == "port") fits = set_field(record.port, value, false);
    else if (key == "flow") fits = set_field(record.flow_control, value, true);
    else if (key == "xon") fits = set_field(record.xon, value, true);
    else if (key == "ack") fits = set_field(record.ack, value, true);
    else if (key == "note1") fits = set_field(record.note1, value, false);
    else if (key == "note2") fits = set_field(record.note2, value, false);
    else if (key == "expect") block.expect = value;
    else if (key == "type") {
        if (value.size() != 1 || std::strchr("CMPT", value[0]) == nullptr) {
            problem = "type must be C, M, P or T";
            return false;
        }
        block.type = value[0];
    } else if (key.starts_with("pin ")) {
        return set_pin(record, key, value, problem);
    } else {
        problem = "unknown key";
        return false;
    }
    if (!fits) problem = "value too long";
    return fits;
}

// Completes a block: the required keys, then the classification.
bool finish_block(device_block& block, std::string& problem) {
    // Tests that the key was given, not that it has a value. Pins are not required, so a pin left
    // out stays blank.
    for (const char* required : {"company", "product", "port", "type", "expect"})
        if (std::find(block.seen_keys.begin(), block.seen_keys.end(), required) ==
            block.seen_keys.end()) {
            problem = std::string("missing key ") + required;
            return false;
        }
    bool computer_side = block.type == 'C' || block.type == 'M';
    const char* code = computer_side ? classify_computer_config(block.record)
                                     : classify_peripheral_config(block.record);
    // The expected code is a cross-check on the pins and the other fields: a mistyped wiring that
    // changes the code is reported here instead of being stored.
    if (block.expect != code) {
        problem = "wiring classifies as " + std::string(code) + ", not " + block.expect;
        return false;
    }
    std::memcpy(block.record.pin_config, code, 3);
    return true;
}

}  // namespace

// After a failure, records holds the blocks completed before it, still unsorted.
bool build_device_list(std::string_view text, std::vector<device_record>& records,
                       std::string& error) {
    records.clear();
    std::optional<device_block> block;
    int line_number = 0;
    int block_line = 0;
    std::string problem;
    // With no block open this succeeds, so several blank lines in a row, or at the start, do no
    // harm.
    auto close_block = [&]() {
        if (!block) return true;
        if (!finish_block(*block, problem)) {
            error = "device at line " + std::to_string(block_line) + ": " + problem;
            return false;
        }
        records.push_back(block->record);
        block.reset();
        return true;
    };
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        // Tested before the empty line, so that a comment inside a block does not end it.
        if (line.starts_with("#")) continue;
        if (line.empty()) {
            if (!close_block()) return false;
            continue;
        }
        // The first colon separates, so a value may contain further ones.
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            error = "line " + std::to_string(line_number) + ": expected \"key: value\"";
            return false;
        }
        if (!block) {
            block.emplace();
            block->record = blank_record();
            block_line = line_number;
        }
        if (!set_key(*block, trim(line.substr(0, colon)), trim(line.substr(colon + 1)), problem)) {
            error = "line " + std::to_string(line_number) + ": " + problem;
            return false;
        }
    }
    // The last block needs no blank line after it.
    if (!close_block()) return false;
    // Uses the order that the insertion and the picker's letter search depend on. Devices with
    // equal keys keep their order in the text.
    std::stable_sort(records.begin(), records.end(),
                     [](const device_record& a, const device_record& b) {
                         return db_compare_keys(a, b) < 0;
                     });
    return true;
}

// The records follow one another with no header or count; db_record_count derives the number from
// the file's length.
std::string encode_device_list(const std::vector<device_record>& records) {
    std::string bytes;
    for (const device_record& record : records)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

}  // namespace harnex
