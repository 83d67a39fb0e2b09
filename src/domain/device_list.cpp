// The devices' text format: the reader, with its checks and the
// classification, and the writer.
#include "domain/device_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "domain/abbreviations.h"
#include "domain/classifier.h"
#include "domain/device_pins.h"
#include "domain/record_order.h"
#include "util/cp437.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr std::string_view no_abbreviation = "-";
constexpr std::string_view no_code = "none";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The keys of a block, each a bit of the set of keys seen; the pins follow
// as bits pin_key + 1 to pin_key + 25.
enum key_bit : int { company, product, port, type, expect, flow, xon, ack, note1, note2, pin_key };

constexpr std::array<std::string_view, pin_key> key_names = {
    "company", "product", "port", "type", "expect", "flow", "xon", "ack", "note1", "note2"};

struct device_block {
    device_record record = blank_record();
    char type = ' ';
    std::string expect;
    std::uint64_t seen = 0;

    // Empties it for the next device: a reader keeps one block for all its
    // devices rather than allocating and clearing one for each.
    void start() {
        static const device_record blank = blank_record();
        record = blank;
        type = ' ';
        expect.clear();
        seen = 0;
    }
};

// Blanks around the syntax of a line: spaces and tabs, and the CR of a CR
// LF line end.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool is_quoted(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// A value as written: a quoted one is the text between its quotes, blanks
// and all.
std::string_view unquoted(std::string_view value) {
    return is_quoted(value) ? value.substr(1, value.size() - 2) : value;
}

template <std::size_t width>
bool set_field(char (&field)[width], std::string_view value, bool upper) {
    if (value.size() > width) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        field[i] = upper ? upcase_char(value[i]) : value[i];
    return true;
}

// The pin of a "pin N" key: N from 1 to 25 in plain decimal, or 0.
result<int> pin_number(std::string_view digits) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit) || digits.front() == '0')
        return error_text{digits == "0" ? "pin number out of range" : "bad pin number"};
    if (digits.size() > 2) return error_text{"pin number out of range"};
    const int pin = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
    if (pin > pin_count) return error_text{"pin number out of range"};
    return pin;
}

// The abbreviation and direction of a pin's value: "TD F", "TD", "- T",
// or a quoted abbreviation ("R D" F) when it holds a blank, starts with a
// quote or is a dash.
struct pin_value {
    std::string_view abbreviation;
    std::string_view direction;
    bool quoted = false;
};

result<pin_value> split_pin_value(std::string_view value) {
    if (value.empty() || value.front() != '"') {
        const std::size_t blank = value.find(' ');
        if (blank == std::string_view::npos) return pin_value{value, {}, false};
        std::string_view direction = value.substr(blank);
        while (!direction.empty() && direction.front() == ' ') direction.remove_prefix(1);
        return pin_value{value.substr(0, blank), direction, false};
    }
    if (is_quoted(value)) return pin_value{value.substr(1, value.size() - 2), {}, true};
    const std::size_t n = value.size();
    if (n >= 4 && value[n - 2] == ' ' && value[n - 3] == '"')
        return pin_value{value.substr(1, n - 4), value.substr(n - 1), true};
    return error_text{"a quoted abbreviation must end with a quote"};
}

// One "pin N: ABBR D" line.
result<> set_pin(device_block& block, int pin, std::string_view value,
                 const device_list_options& options) {
    const result<pin_value> split = split_pin_value(value);
    if (!split) return error_text{split.error()};
    const std::string_view abbreviation = split->abbreviation;
    const std::string_view direction = split->direction;
    const bool none = abbreviation.empty() || (!split->quoted && abbreviation == no_abbreviation);
    if (abbreviation.size() > 4) return error_text{"abbreviation must have 1 to 4 characters"};
    char padded[5] = "    ";
    if (!none) {
        // Four at most, as checked above; the bound is the buffer's too.
        for (std::size_t i = 0; i < abbreviation.size() && i < 4; ++i) padded[i] = upcase_char(abbreviation[i]);
        if (options.known_abbreviations_only && *abbreviation_name(padded) == '\0')
            return error_text{"unknown abbreviation"};
    }
    const char letter = direction.size() == 1 ? upcase_char(direction[0]) : ' ';
    if (direction.size() > 1 || (direction.size() == 1 && letter != 'T' && letter != 'F' && letter != 'N') ||
        (direction.empty() && none))
        return error_text{"direction must be T, F or N"};
    pin_entry& entry = block.record.pins[pin - 1];
    std::memcpy(entry.abbreviation, padded, 4);
    entry.direction = letter;
    return {};
}

// One "key: value" line of a block, the value already code page 437.
result<> set_key(device_block& block, std::string_view key, std::string_view value,
                 const device_list_options& options) {
    int bit = -1;
    int pin = 0;
    if (key.starts_with("pin ")) {
        const result<int> number = pin_number(key.substr(4));
        if (!number) return error_text{number.error()};
        pin = *number;
        bit = pin_key + pin;
    } else {
        const auto found = std::find(key_names.begin(), key_names.end(), key);
        if (found == key_names.end()) return error_text{"unknown key"};
        bit = static_cast<int>(found - key_names.begin());
    }
    const std::uint64_t mask = std::uint64_t{1} << bit;
    if (block.seen & mask) return error_text{"key given twice"};
    block.seen |= mask;
    if (pin != 0) return set_pin(block, pin, value, options);

    device_record& record = block.record;
    const std::string_view text = unquoted(value);
    bool fits = true;
    switch (bit) {
        case company: fits = set_field(record.company, text, false); break;
        case product: fits = set_field(record.product, text, false); break;
        case port: fits = set_field(record.port, text, false); break;
        case flow: fits = set_field(record.flow_control, text, true); break;
        case xon: fits = set_field(record.xon, text, true); break;
        case ack: fits = set_field(record.ack, text, true); break;
        case note1: fits = set_field(record.note1, text, false); break;
        case note2: fits = set_field(record.note2, text, false); break;
        case expect: block.expect = text; break;
        case type:
            if (text.size() != 1 || std::strchr("CMPT", text[0]) == nullptr)
                return error_text{"type must be C, M, P or T"};
            block.type = text[0];
            break;
    }
    if (!fits) return error_text{"value too long"};
    return {};
}

// Completes a block: the required keys, then the classification, checked
// against the expect line when there is one. A device that no code fits is
// kept without one when it may be: listed with "expect: none", or without
// an expect line when uncoded devices are accepted.
result<> finish_block(device_block& block, const device_list_options& options) {
    for (int required : {company, product, port, type})
        if (!(block.seen & (std::uint64_t{1} << required)))
            return error_text{"missing key " + std::string(key_names[static_cast<std::size_t>(required)])};
    const bool expects = block.seen & (std::uint64_t{1} << expect);
    if (!expects && options.expect_required) return error_text{"missing key expect"};
    const std::string code = classify_for_type(block.type, block.record);
    if (code == "call") {
        if (expects && block.expect != no_code)
            return error_text{"no pin configuration code fits its wiring (expect says " + block.expect + ")"};
        if (!has_data_pin(block.record))
            return error_text{"no pin configuration code fits its wiring, and it has no data pin"};
        if (!options.accept_uncoded) return error_text{"no pin configuration code fits its wiring"};
        return {};  // the code field stays blank
    }
    if (expects && block.expect != code)
        return error_text{"wiring classifies as " + code + ", not " + block.expect};
    std::memcpy(block.record.pin_config, code.data(), 3);
    return {};
}

}  // namespace

std::string listed_device::problem_text() const {
    if (problem.empty()) return {};
    return (whole_device ? "device at line " : "line ") + std::to_string(problem_line) + ": " +
           problem;
}

struct device_list_reader::block : device_block {};

namespace {

// What a line is to the reading of blocks: a comment, which is skipped; a
// blank line, which ends a block; or a line of one.
enum class line_kind { comment, blank, content };

// The line's kind and its text without the blanks around it (and without
// a byte order mark at the start of the text).
line_kind kind_of_line(std::string_view& line, int line_number) {
    if (line_number == 1 && line.starts_with(byte_order_mark)) line.remove_prefix(byte_order_mark.size());
    line = trim(line);
    if (line.starts_with("#")) return line_kind::comment;
    return line.empty() ? line_kind::blank : line_kind::content;
}

// Each whole line of the piece, after the part of a line that earlier
// pieces left; what is left of this one waits in partial.
template <typename each_line>
void split_lines(std::string& partial, std::string_view piece, each_line&& take_line) {
    if (!partial.empty()) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            partial += piece;
            return;
        }
        partial += piece.substr(0, end);
        take_line(std::string_view(partial));
        partial.clear();
        piece.remove_prefix(end + 1);
    }
    for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
        take_line(piece.substr(0, end));
        piece.remove_prefix(end + 1);
    }
    partial = piece;
}

}  // namespace

device_list_reader::device_list_reader(const device_list_options& options, int lines_before)
    : options_(options), block_(std::make_unique<block>()), line_number_(lines_before) {}

void device_list_counter::read(std::string_view piece) {
    split_lines(partial_, piece, [this](std::string_view line) { count_line(line); });
}

void device_list_counter::finish() {
    if (!partial_.empty()) count_line(partial_);
    partial_.clear();
}

void device_list_counter::count_line(std::string_view line) {
    ++lines_;
    switch (kind_of_line(line, from_start_ ? lines_ : 0)) {
        case line_kind::comment: break;
        case line_kind::blank: in_block_ = false; break;
        case line_kind::content:
            if (!in_block_) ++devices_;
            in_block_ = true;
            break;
    }
}

bool is_blank_line(std::string_view line) { return kind_of_line(line, 0) == line_kind::blank; }

device_list_reader::~device_list_reader() = default;

void device_list_reader::read(std::string_view piece, const sink& take) {
    split_lines(partial_, piece, [&](std::string_view line) { read_line(line, take); });
}

void device_list_reader::finish(const sink& take) {
    if (!partial_.empty()) read_line(partial_, take);
    partial_.clear();
    close_block(take);
}

void device_list_reader::close_block(const sink& take) {
    if (!in_block_) return;
    in_block_ = false;
    if (device_.problem.empty()) {
        const result<> finished = finish_block(*block_, options_);
        if (!finished) {
            device_.problem = finished.error();
            device_.problem_line = device_.line;
            device_.whole_device = true;
        }
    }
    device_.record = block_->record;
    take(device_);
    // The next device starts afresh; its record is set when it closes.
    device_.line = 0;
    device_.problem_line = 0;
    device_.problem.clear();
    device_.whole_device = false;
}

void device_list_reader::read_line(std::string_view text, const sink& take) {
    std::string_view line = text;
    const line_kind kind = kind_of_line(line, ++line_number_);
    if (kind == line_kind::comment) return;
    if (kind == line_kind::blank) {
        close_block(take);
        return;
    }
    if (!in_block_) {
        block_->start();
        in_block_ = true;
        device_.line = line_number_;
    }
    if (!device_.problem.empty()) return;
    const std::size_t colon = line.find(':');
    result<> set;
    if (colon == std::string_view::npos) {
        set = error_text{"expected \"key: value\""};
    } else {
        const std::string_view key = trim(line.substr(0, colon));
        const std::string_view text = trim(line.substr(colon + 1));
        // Printable ASCII, most values, is its own code page 437.
        if (is_printable_ascii(text)) {
            set = set_key(*block_, key, text, options_);
        } else {
            const result<std::string_view> value = cp437_from_utf8(text, decoded_);
            set = value ? set_key(*block_, key, *value, options_) : result<>(error_text{value.error()});
        }
    }
    if (!set) {
        device_.problem = set.error();
        device_.problem_line = line_number_;
    }
}

std::vector<listed_device> read_device_list(std::string_view text, const device_list_options& options) {
    std::vector<listed_device> devices;
    devices.reserve(text.size() / 256 + 1);  // about the shortest block of a device
    const device_list_reader::sink take = [&devices](const listed_device& device) { devices.push_back(device); };
    device_list_reader reader(options);
    reader.read(text, take);
    reader.finish(take);
    return devices;
}

result<std::vector<device_record>> build_device_list(std::string_view text) {
    std::vector<device_record> records;
    for (const listed_device& device : read_device_list(text, {false, true, true})) {
        if (!device.problem.empty()) return error_text{device.problem_text()};
        records.push_back(device.record);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const device_record& a, const device_record& b) {
                         return db_compare_keys(a, b) < 0;
                     });
    return records;
}

namespace {

// The block of one record, written into a buffer that holds the longest
// (every field three bytes a character, quoted).
class block_writer {
public:
    std::string_view text() const { return {buffer_, static_cast<std::size_t>(at_ - buffer_)}; }

    void put(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void put(char c) { *at_++ = c; }
    void put_utf8(std::string_view bytes) { at_ = put_cp437_as_utf8(at_, bytes); }
    // A field's value, quoted when reading it back would otherwise lose or
    // change something: a leading blank, an empty value, or quotes at both
    // ends.
    void put_value(std::string_view bytes) {
        const bool quote = bytes.empty() || bytes.front() == ' ' || is_quoted(bytes);
        if (quote) put('"');
        put_utf8(bytes);
        if (quote) put('"');
    }
    void put_number(int n) {
        if (n >= 10) put(static_cast<char>('0' + n / 10));
        put(static_cast<char>('0' + n % 10));
    }

private:
    char buffer_[4096];
    char* at_ = buffer_;
};

template <std::size_t width>
void write_key(block_writer& out, std::string_view key, const char (&field)[width], bool always) {
    const std::string_view value = shown_text(field);
    if (value.empty() && !always) return;
    out.put(key);
    out.put(": ");
    out.put_value(value);
    out.put('\n');
}

// The type letter the classification needs: a printer for the peripheral
// side, as the cable design reads the record, else a computer. A device
// stored without a code gets a letter whose classifier finds none for it
// either, so that it reads back without one.
char type_of(const device_record& record) {
    const char family = record.pin_config[0];
    if (is_computer_side(family)) return 'C';
    if (is_peripheral_side(family)) return 'P';
    const char type = read_device_pins(record).peripheral ? 'P' : 'C';
    if (std::strcmp(classify_for_type(type, record), "call") == 0) return type;
    return type == 'P' ? 'C' : 'P';
}

void write_pin(block_writer& out, int pin, const pin_entry& entry) {
    const std::string_view abbreviation = shown_text(entry.abbreviation);
    if (abbreviation.empty() && entry.direction == ' ') return;
    out.put("pin ");
    out.put_number(pin);
    out.put(": ");
    if (abbreviation.empty()) {
        out.put(no_abbreviation);
    } else if (abbreviation.find(' ') != std::string_view::npos || abbreviation.front() == '"' ||
               abbreviation == no_abbreviation) {
        out.put('"');
        out.put_utf8(abbreviation);
        out.put('"');
    } else {
        out.put_utf8(abbreviation);
    }
    if (entry.direction != ' ') {
        out.put(' ');
        out.put_utf8(std::string_view(&entry.direction, 1));
    }
    out.put('\n');
}

}  // namespace

void append_device_text(std::string& text, const device_record& record) {
    block_writer out;
    write_key(out, "company", record.company, true);
    write_key(out, "product", record.product, true);
    write_key(out, "port", record.port, true);
    out.put("type: ");
    out.put(type_of(record));
    out.put("\nexpect: ");
    const std::string_view code(record.pin_config, 3);
    if (code == "   ") out.put(no_code);
    else out.put_utf8(code);
    out.put('\n');
    for (int pin = 1; pin <= pin_count; ++pin) write_pin(out, pin, record.pins[pin - 1]);
    write_key(out, "flow", record.flow_control, false);
    write_key(out, "xon", record.xon, false);
    write_key(out, "ack", record.ack, false);
    write_key(out, "note1", record.note1, false);
    write_key(out, "note2", record.note2, false);
    text += out.text();
}

std::string device_list_text(const std::vector<device_record>& records) {
    std::string text;
    for (const device_record& record : records) {
        if (!text.empty()) text += '\n';
        append_device_text(text, record);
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
