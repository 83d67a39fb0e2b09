// Finding a word in a device record, as the picker's search and the
// command line's device names do.
#pragma once

#include <cstddef>
#include <string_view>

#include "domain/record.h"

namespace harnex {

// Whether the company, product or port holds the word, which is upper case
// already, comparing a to z as A to Z; a field's text ends at its first zero
// byte, and no match runs from one field into the next. Only the places of
// the word's first letter, found in either case by find (memchr), are
// compared further: that keeps a search through a large file close to the
// cost of reading it. An empty word is in every record.
bool record_contains(const device_record& record, std::string_view upper_word);

// Whether the word, not empty, begins at byte `start` of the company,
// product and port, which lie side by side from the record's start: the
// test record_contains makes at each place, for searches that find the
// places themselves.
bool record_holds_at(const device_record& record, std::size_t start, std::string_view upper_word);

}  // namespace harnex
