/*
 * Builds each record line in a stack buffer sized for its longest text, then appends it to a
 * string in one piece. Text gathered in a block_output goes to the stream in whole blocks through
 * next, and the remainder goes out with flush, which the destructor also calls.
 */
#include "cli/output.h"

#include <charconv>
#include <string_view>

#include "cli/script_text.h"
#include "util/cp437.h"
#include "util/strings.h"

namespace harnex {
namespace {

// A field as UTF-8 at the pointer, which moves past it.
template <std::size_t width>
char* put_field(char* at, const char (&bytes)[width]) {
    return put_cp437_as_utf8(at, shown_text(bytes));
}

}  // namespace

// The room beyond one block lets a line run past the block's end before next is called, without
// the string growing.
block_output::block_output(std::ostream& out) : out_(out) { text_.reserve(block_size + 4096); }

void block_output::write_blocks() {
    // The division rounds down to whole blocks: of 150000 bytes, 131072 are written and 18928 stay
    // for later.
    const std::size_t whole = text_.size() / block_size * block_size;
    out_.write(text_.data(), static_cast<std::streamsize>(whole));
    text_.erase(0, whole);
}

void block_output::flush() {
    if (!text_.empty()) out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
}

void append_number(std::string& text, std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, static_cast<std::size_t>(end - digits));
}

// The caller provides at least longest_key_text bytes, as nothing here checks the room, and no
// terminating null is written.
char* put_key_text(char* at, const device_record& record) {
    at = put_field(at, record.company);
    *at++ = '\t';
    at = put_field(at, record.product);
    *at++ = '\t';
    return put_field(at, record.port);
}

void append_key_text(std::string& text, const device_record& record) {
    char line[longest_key_text];
    text.append(line, static_cast<std::size_t>(put_key_text(line, record) - line));
}

void append_record_line(std::string& text, std::size_t number, const device_record& record) {
    // The 32 bytes hold the number, at most 20 digits for 64 bits, with the two tabs and the
    // newline added here.
    char line[32 + longest_key_text + 3 * sizeof record.pin_config];
    char* at = std::to_chars(line, line + 24, number).ptr;
    *at++ = '\t';
    at = put_key_text(at, record);
    *at++ = '\t';
    at = put_field(at, record.pin_config);
    *at++ = '\n';
    text.append(line, static_cast<std::size_t>(at - line));
}

void write_record_line(std::ostream& out, std::size_t number, const device_record& record) {
    std::string text;
    append_record_line(text, number, record);
    out << text;
}

}  // namespace harnex
