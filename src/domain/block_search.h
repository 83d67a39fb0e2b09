// The picker's search through blocks of whole records read from the file:
// a cheap first pass over every record (two bytes of the word, with vector
// instructions where the processor has them), then the exact comparison of
// record_contains at the few places that pass.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "domain/record.h"

namespace harnex {

// The vector instructions of the first pass.
enum class search_vectors { portable, avx2, avx512 };
bool processor_has(search_vectors vectors);
// The widest the processor has.
search_vectors widest_vectors();

struct search_filter;

// One search for a word (upper case already, 1 to 50 bytes) through blocks
// of records; the first pass is tuned on the first block it is given.
class block_search {
public:
    block_search(std::string_view upper_word, search_vectors vectors);
    ~block_search();
    block_search(const block_search&) = delete;
    block_search& operator=(const block_search&) = delete;

    // The index of the first of the records whose company, product or port
    // holds the word, as record_contains tells it; count when none does.
    std::size_t first_holding(const device_record* records, std::size_t count);

private:
    std::string word_;
    search_vectors vectors_;
    std::unique_ptr<search_filter> filter_;
};

}  // namespace harnex
