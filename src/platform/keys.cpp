// Decoding terminal input into key codes.
#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/backend.h"
#include "platform/glyphs.h"

namespace harnex {
namespace {

constexpr unsigned char esc = 0x1B;

struct named_key {
    const char* capability;
    int code;
};

constexpr std::array<named_key, 24> described_keys = {{
    {"kcuu1", key_up},         {"kcud1", key_down},       {"kcub1", key_left},
    {"kcuf1", key_right},      {"khome", key_home},       {"kend", key_end},
    {"kpp", key_page_up},      {"knp", key_page_down},    {"kich1", key_insert},
    {"kdch1", key_delete},     {"kHOM5", key_ctrl_home},  {"kEND5", key_ctrl_end},
    {"kLFT5", key_ctrl_left},  {"kRIT5", key_ctrl_right}, {"kf1", key_f1},
    {"kf2", key_f1 + 1},       {"kf3", key_f1 + 2},       {"kf4", key_f1 + 3},
    {"kf5", key_f1 + 4},       {"kf6", key_f1 + 5},       {"kf7", key_f1 + 6},
    {"kf8", key_f1 + 7},       {"kf9", key_f1 + 8},       {"kf10", key_f1 + 9},
}};

struct usual_sequence {
    std::string_view sequence;
    int code;
};

// Cursor keys in normal and application mode, the VT220 editing keys, the
// xterm modifier forms for Ctrl, and the rxvt and Linux console variants.
constexpr std::array<usual_sequence, 49> usual_sequences = {{
    {"\x1b[A", key_up},          {"\x1b[B", key_down},        {"\x1b[C", key_right},
    {"\x1b[D", key_left},        {"\x1bOA", key_up},          {"\x1bOB", key_down},
    {"\x1bOC", key_right},       {"\x1bOD", key_left},        {"\x1b[H", key_home},
    {"\x1b[F", key_end},         {"\x1bOH", key_home},        {"\x1bOF", key_end},
    {"\x1b[1~", key_home},       {"\x1b[4~", key_end},        {"\x1b[7~", key_home},
    {"\x1b[8~", key_end},        {"\x1b[2~", key_insert},     {"\x1b[3~", key_delete},
    {"\x1b[5~", key_page_up},    {"\x1b[6~", key_page_down},  {"\x1b[1;5H", key_ctrl_home},
    {"\x1b[1;5F", key_ctrl_end}, {"\x1b[1;5~", key_ctrl_home}, {"\x1b[4;5~", key_ctrl_end},
    {"\x1b[7^", key_ctrl_home},  {"\x1b[8^", key_ctrl_end},   {"\x1b[1;5C", key_ctrl_right},
    {"\x1b[1;5D", key_ctrl_left}, {"\x1bOc", key_ctrl_right}, {"\x1bOd", key_ctrl_left},
    {"\x1bOP", key_f1},          {"\x1bOQ", key_f1 + 1},      {"\x1bOR", key_f1 + 2},
    {"\x1bOS", key_f1 + 3},      {"\x1b[11~", key_f1},        {"\x1b[12~", key_f1 + 1},
    {"\x1b[13~", key_f1 + 2},    {"\x1b[14~", key_f1 + 3},    {"\x1b[15~", key_f1 + 4},
    {"\x1b[17~", key_f1 + 5},    {"\x1b[18~", key_f1 + 6},    {"\x1b[19~", key_f1 + 7},
    {"\x1b[20~", key_f1 + 8},    {"\x1b[21~", key_f1 + 9},    {"\x1b[[A", key_f1},
    {"\x1b[[B", key_f1 + 1},     {"\x1b[[C", key_f1 + 2},     {"\x1b[[D", key_f1 + 3},
    {"\x1b[[E", key_f1 + 4},
}};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool clashes(const std::vector<key_binding>& bindings, std::string_view sequence) {
    return std::any_of(bindings.begin(), bindings.end(), [&](const key_binding& bound) {
        return starts_with(bound.sequence, sequence) || starts_with(sequence, bound.sequence);
    });
}

void add_binding(std::vector<key_binding>& bindings, std::string_view sequence, int code) {
    if (sequence.size() < 2 || static_cast<unsigned char>(sequence[0]) != esc) return;
    if (!clashes(bindings, sequence)) bindings.push_back({std::string(sequence), code});
}

// Bytes in a UTF-8 character from its first byte; 0 when it cannot start one.
std::size_t utf8_length(unsigned char first) {
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF4) return 4;
    return 0;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the control sequence that starts with the Esc at `start`
// (Esc [ parameters final, or Esc O letter); 0 while it is incomplete.
std::size_t control_sequence_length(std::string_view bytes, std::size_t start) {
    if (bytes.size() < start + 3) return 0;
    if (bytes[start + 1] == 'O') return 3;
    std::size_t end = start + 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
    if (end == bytes.size()) return 0;
    // A final byte ends the sequence; anything else ends it before itself.
    bool final_byte = bytes[end] >= 0x40 && bytes[end] <= 0x7E;
    return end - start + (final_byte ? 1 : 0);
}

constexpr int undecided = -1;

// No code of a named key, nor a control byte, can be taken for typed text.
constexpr bool typed_characters_are_no_named_keys() {
    for (int code = 0; code < 256; ++code) {
        bool named = code < 32 || code == 127 || (code >= key_home && code <= key_f10) || code == key_other;
        if (named && is_typed_character(code)) return false;
    }
    return true;
}
static_assert(typed_characters_are_no_named_keys());

// The key for a non-ASCII character: its code page 437 byte when that is a
// character typed as text, else any other key.
int typed_key(char32_t character) {
    unsigned char byte = cp437_upper_from_unicode(character);
    return byte != 0 && is_typed_character(byte) ? int{byte} : int{key_other};
}

}  // namespace

std::vector<key_binding> terminal_key_bindings(
    const std::function<const char*(const char*)>& capability) {
    std::vector<key_binding> bindings;
    for (const named_key& key : described_keys) {
        if (const char* sequence = capability(key.capability)) add_binding(bindings, sequence, key.code);
    }
    for (const usual_sequence& usual : usual_sequences) add_binding(bindings, usual.sequence, usual.code);
    return bindings;
}

key_decoder::key_decoder(std::vector<key_binding> bindings, bool utf8)
    : bindings_(std::move(bindings)), utf8_(utf8) {}

void key_decoder::push(unsigned char byte, std::int64_t now_ms) {
    pending_.push_back(static_cast<char>(byte));
    last_arrival_ = now_ms;
}

std::int64_t key_decoder::wait_ms(std::int64_t now_ms) const {
    if (pending_.empty()) return -1;
    return std::max<std::int64_t>(0, last_arrival_ + escape_timeout_ms - now_ms);
}

int key_decoder::next(std::int64_t now_ms) {
    if (pending_.empty()) return 0;
    bool timed_out = now_ms - last_arrival_ >= escape_timeout_ms;
    auto first = static_cast<unsigned char>(pending_[0]);
    int key;
    if (first == esc)
        key = decode_escape(timed_out);
    else if (first >= 0x80)
        // A Latin-1 byte is its own Unicode code point.
        key = utf8_ ? decode_utf8(timed_out) : take(1, typed_key(first));
    else if (first == 127 || first == 8)
        key = take(1, key_backspace);
    else if (first == 0)
        key = take(1, key_other);
    else
        key = take(1, first);
    return key == undecided ? 0 : key;
}

int key_decoder::take(std::size_t count, int code) {
    pending_.erase(0, std::min(count, pending_.size()));
    return code;
}

int key_decoder::decode_escape(bool timed_out) {
    if (pending_.size() == 1) return timed_out ? take(1, key_esc) : undecided;

    // No binding is a prefix of another, so at most one can match.
    bool longer_possible = false;
    for (const key_binding& binding : bindings_) {
        if (starts_with(pending_, binding.sequence)) return take(binding.sequence.size(), binding.code);
        if (starts_with(binding.sequence, pending_)) longer_possible = true;
    }
    if (longer_possible && !timed_out) return undecided;

    auto second = static_cast<unsigned char>(pending_[1]);
    if (second == '[' || second == 'O') {
        // A sequence the table does not name: swallow it whole.
        std::size_t length = control_sequence_length(pending_, 0);
        if (length == 0) return timed_out ? take(pending_.size(), key_other) : undecided;
        return take(length, key_other);
    }
    if (second == esc) {
        // Esc before a control sequence is Alt with that key; otherwise the
        // first Esc is the Esc key on its own.
        if (pending_.size() == 2) return timed_out ? take(1, key_esc) : undecided;
        if (pending_[2] != '[' && pending_[2] != 'O') return take(1, key_esc);
        std::size_t length = control_sequence_length(pending_, 1);
        if (length == 0) return timed_out ? take(pending_.size(), key_other) : undecided;
        return take(1 + length, key_other);
    }
    // Alt with a character, which may take several bytes in UTF-8.
    std::size_t length = utf8_ ? std::max<std::size_t>(1, utf8_length(second)) : 1;
    if (pending_.size() < 1 + length && !timed_out) return undecided;
    return take(1 + length, key_other);
}

int key_decoder::decode_utf8(bool timed_out) {
    std::size_t length = utf8_length(static_cast<unsigned char>(pending_[0]));
    if (length == 0) return take(1, key_other);
    std::size_t have = 1;
    while (have < length && have < pending_.size() &&
           continuation(static_cast<unsigned char>(pending_[have])))
        ++have;
    if (have < length) {
        bool broken = have < pending_.size();
        return broken || timed_out ? take(have, key_other) : undecided;
    }
    char32_t character = static_cast<unsigned char>(pending_[0]) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        character = character << 6 | (static_cast<unsigned char>(pending_[i]) & 0x3F);
    return take(length, typed_key(character));
}

}  // namespace harnex
