// Parses the starter device list.
#include "domain/device_list.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "domain/abbreviations.h"
#include "domain/record_order.h"
#include "domain/classifier.h"
#include "domain/device_pins.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr std::string_view no_abbreviation = "-";
constexpr std::string_view no_code = "none";

struct device_block {
    device_record record;
    char type = ' ';
    std::string expect;
    std::vector<std::string> seen_keys;
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

template <std::size_t width>
bool set_field(char (&field)[width], std::string_view value, bool upper) {
    if (value.size() > width) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        field[i] = upper ? upcase_char(value[i]) : value[i];
    return true;
}

// One "pin N: ABBR D" line.
result<> set_pin(device_record& record, std::string_view key, std::string_view value) {
    int pin = 0;
    for (char c : key.substr(4)) {
        if (c < '0' || c > '9') {
            return error_text{"bad pin number"};
        }
        pin = pin * 10 + (c - '0');
    }
    if (pin < 1 || pin > pin_count) {
        return error_text{"pin number out of range"};
    }
    std::size_t blank = value.find(' ');
    std::string_view abbreviation = value.substr(0, blank);
    std::string_view direction = blank == std::string_view::npos ? "" : trim(value.substr(blank));
    char padded[5] = "    ";
    if (abbreviation.empty() || abbreviation.size() > 4) {
        return error_text{"abbreviation must have 1 to 4 characters"};
    }
    // "-" stands for a pin with a direction letter but no abbreviation.
    if (abbreviation != no_abbreviation) {
        std::memcpy(padded, abbreviation.data(), abbreviation.size());
        upcase_in_place(padded);
        if (*abbreviation_name(padded) == '\0') {
            return error_text{"unknown abbreviation"};
        }
    }
    if (direction.size() > 1 ||
        (direction.size() == 1 && std::strchr("TFN", upcase_char(direction[0])) == nullptr) ||
        (direction.empty() && abbreviation == no_abbreviation)) {
        return error_text{"direction must be T, F or N"};
    }
    pin_entry& entry = record.pins[pin - 1];
    std::memcpy(entry.abbreviation, padded, 4);
    entry.direction = direction.empty() ? ' ' : upcase_char(direction[0]);
    return {};
}

// One "key: value" line of a block.
result<> set_key(device_block& block, std::string_view key, std::string_view value) {
    device_record& record = block.record;
    std::string name(key);
    if (std::find(block.seen_keys.begin(), block.seen_keys.end(), name) != block.seen_keys.end()) {
        return error_text{"key given twice"};
    }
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
            return error_text{"type must be C, M, P or T"};
        }
        block.type = value[0];
    } else if (key.starts_with("pin ")) {
        return set_pin(record, key, value);
    } else {
        return error_text{"unknown key"};
    }
    if (!fits) return error_text{"value too long"};
    return {};
}

// Completes a block: the required keys, then the classification. A device
// that no code fits is kept without one ("expect: none") when it may be.
result<> finish_block(device_block& block, bool accept_uncoded) {
    for (const char* required : {"company", "product", "port", "type", "expect"})
        if (std::find(block.seen_keys.begin(), block.seen_keys.end(), required) ==
            block.seen_keys.end()) {
            return error_text{std::string("missing key ") + required};
        }
    const std::string code = classify_for_type(block.type, block.record);
    if (code == "call" && block.expect == no_code) {
        if (!has_data_pin(block.record)) {
            return error_text{"wiring fits no pin configuration code and has no data pin"};
        }
        if (!accept_uncoded) {
            return error_text{"wiring fits no pin configuration code"};
        }
        return {};  // the code field stays blank
    }
    if (block.expect != code) {
        return error_text{"wiring classifies as " + code + ", not " + block.expect};
    }
    std::memcpy(block.record.pin_config, code.data(), 3);
    return {};
}

}  // namespace

std::vector<listed_device> read_device_list(std::string_view text, bool accept_uncoded) {
    std::vector<listed_device> devices;
    std::optional<device_block> block;
    std::string block_problem;  // the first bad line of the block, if any
    int line_number = 0;
    int block_line = 0;
    auto close_block = [&]() {
        if (!block) return;
        listed_device device{block->record, block_line, block_problem};
        if (device.problem.empty()) {
            const result<> finished = finish_block(*block, accept_uncoded);
            if (!finished)
                device.problem =
                    "device at line " + std::to_string(block_line) + ": " + finished.error();
        }
        device.record = block->record;
        devices.push_back(device);
        block.reset();
        block_problem.clear();
    };
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.starts_with("#")) continue;
        if (line.empty()) {
            close_block();
            continue;
        }
        if (!block) {
            block.emplace();
            block->record = blank_record();
            block_line = line_number;
        }
        if (!block_problem.empty()) continue;
        std::size_t colon = line.find(':');
        const result<> set = colon == std::string_view::npos
                                 ? result<>(error_text{"expected \"key: value\""})
                                 : set_key(*block, trim(line.substr(0, colon)),
                                           trim(line.substr(colon + 1)));
        if (!set) block_problem = "line " + std::to_string(line_number) + ": " + set.error();
    }
    close_block();
    return devices;
}

result<std::vector<device_record>> build_device_list(std::string_view text) {
    std::vector<device_record> records;
    for (const listed_device& device : read_device_list(text, false)) {
        if (!device.problem.empty()) return error_text{device.problem};
        records.push_back(device.record);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const device_record& a, const device_record& b) {
                         return db_compare_keys(a, b) < 0;
                     });
    return records;
}

namespace {

template <std::size_t width>
void write_key(std::string& text, const char* key, const char (&field)[width]) {
    std::string value(field, width);
    value.erase(value.find_last_not_of(' ') + 1);
    if (!value.empty()) text += std::string(key) + ": " + value + "\n";
}

// The type letter the classification needs: a printer for the peripheral
// side, as the cable design reads the record, else a computer.
char type_of(const device_record& record) { return read_device_pins(record).peripheral ? 'P' : 'C'; }

}  // namespace

std::string device_list_text(const std::vector<device_record>& records) {
    std::string text;
    for (const device_record& record : records) {
        if (!text.empty()) text += "\n";
        write_key(text, "company", record.company);
        write_key(text, "product", record.product);
        write_key(text, "port", record.port);
        text += std::string("type: ") + type_of(record) + "\n";
        const std::string code(record.pin_config, 3);
        text += "expect: " + (code == "   " ? std::string(no_code) : code) + "\n";
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_entry& entry = record.pins[pin - 1];
            std::string abbreviation(entry.abbreviation, 4);
            abbreviation.erase(abbreviation.find_last_not_of(' ') + 1);
            if (abbreviation.empty() && entry.direction == ' ') continue;
            text += "pin " + std::to_string(pin) + ": " +
                    (abbreviation.empty() ? std::string(no_abbreviation) : abbreviation);
            if (entry.direction != ' ') text += std::string(" ") + entry.direction;
            text += "\n";
        }
        write_key(text, "flow", record.flow_control);
        write_key(text, "xon", record.xon);
        write_key(text, "ack", record.ack);
        write_key(text, "note1", record.note1);
        write_key(text, "note2", record.note2);
    }
    return text;
}

std::string encode_device_list(const std::vector<device_record>& records) {
    std::string bytes;
    for (const device_record& record : records)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

}  // namespace harnex
