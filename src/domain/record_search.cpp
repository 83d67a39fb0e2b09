// Finding a word in a record's company, product or port.
#include "domain/record_search.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "util/strings.h"

namespace harnex {
namespace {

constexpr char downcase_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The fields a search looks in lie side by side from the record's start, so
// that one scan of their bytes finds the places where the text may begin.
struct searched_field {
    std::size_t begin, end;  // byte offsets in the record
};
constexpr std::array<searched_field, 3> searched_fields = {{
    {offsetof(device_record, company), offsetof(device_record, product)},
    {offsetof(device_record, product), offsetof(device_record, port)},
    {offsetof(device_record, port), offsetof(device_record, pin_config)},
}};
static_assert(searched_fields[0].begin == 0);
static_assert(searched_fields[2].end - searched_fields[2].begin == sizeof(device_record::port));

const searched_field& field_at(std::size_t offset) {
    return *std::find_if(searched_fields.begin(), searched_fields.end(),
                         [offset](const searched_field& field) { return offset < field.end; });
}

}  // namespace

bool record_holds_at(const device_record& record, std::size_t start, std::string_view upper_word) {
    const std::string_view bytes(reinterpret_cast<const char*>(&record), searched_fields.back().end);
    if (start >= bytes.size()) return false;
    const char first = upper_word[0];
    if (bytes[start] != first && bytes[start] != downcase_char(first)) return false;
    const searched_field& field = field_at(start);
    if (start + upper_word.size() > field.end) return false;
    for (std::size_t i = 1; i < upper_word.size(); ++i)
        if (upcase_char(bytes[start + i]) != upper_word[i]) return false;
    return bytes.substr(field.begin, start - field.begin).find('\0') == std::string_view::npos;
}

bool record_contains(const device_record& record, std::string_view upper_word) {
    if (upper_word.empty()) return true;
    const std::string_view bytes(reinterpret_cast<const char*>(&record), searched_fields.back().end);
    auto found_from = [&](char first) {
        for (std::size_t at = bytes.find(first); at != std::string_view::npos; at = bytes.find(first, at + 1))
            if (record_holds_at(record, at, upper_word)) return true;
        return false;
    };
    const char first = upper_word[0];
    return found_from(first) || (downcase_char(first) != first && found_from(downcase_char(first)));
}

}  // namespace harnex
