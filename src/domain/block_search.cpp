#include "domain/block_search.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <tuple>

#include "domain/record_search.h"
#include "util/strings.h"

namespace harnex {
namespace {

// The bytes a search looks in: the company, the product and the port.
constexpr std::size_t searched_bytes = offsetof(device_record, pin_config);

// A byte of the word, sought in either case when it is a letter: a byte b
// is it when (b | fold) == value.
struct sought_byte {
    unsigned char fold = 0;
    unsigned char value = 0;
};

// Places where the word may begin in a record, one bit each: place s is
// bit s % 64 of element s / 64.
using start_places = std::array<std::uint64_t, 2>;
static_assert(searched_bytes <= 64 * std::tuple_size_v<start_places>);

// The places a record's pass looks at, 128 so that they are a whole number
// of vectors; the loads, at most 49 bytes further on for the second sought
// byte (a word is at most 50 bytes), stay inside the record.
constexpr std::size_t filtered_places = 128;
static_assert(filtered_places + sizeof(device_record::product) <= record_size);

}  // namespace

// The search's first pass: two bytes of the word, as far apart as they are
// in it, at the places where the word fits. Every place that holds the word
// holds them; when they are the word's rarest, few others do.
struct search_filter {
    sought_byte first;
    sought_byte second;
    std::size_t first_at = 0;  // in the word
    std::size_t distance = 0;
    start_places starts{};
    std::array<unsigned char, filtered_places> not_start{};  // 0xFF where the word cannot begin
};

namespace {

sought_byte sought(char upper) {
    if (upper >= 'A' && upper <= 'Z') return {0x20, static_cast<unsigned char>(upper | 0x20)};
    return {0, static_cast<unsigned char>(upper)};
}

bool has_place(const start_places& places, std::size_t s) { return (places[s / 64] >> (s % 64) & 1) != 0; }

// Where the word fits inside one field.
start_places fitting_starts(std::size_t length) {
    constexpr std::array<std::size_t, 3> field_ends = {offsetof(device_record, product),
                                                       offsetof(device_record, port), searched_bytes};
    start_places starts{};
    std::size_t begin = 0;
    for (std::size_t end : field_ends) {
        for (std::size_t s = begin; s + length <= end; ++s) starts[s / 64] |= std::uint64_t{1} << (s % 64);
        begin = end;
    }
    return starts;
}

// The filter of the word's two rarest bytes, counted in either case in the
// searched bytes of a few of the records.
search_filter make_filter(std::string_view upper_word, const device_record* sample, std::size_t count) {
    constexpr std::size_t sample_records = 32;
    std::array<unsigned, 256> seen{};
    for (std::size_t r = 0; r < std::min(count, sample_records); ++r) {
        const char* bytes = reinterpret_cast<const char*>(&sample[r]);
        for (std::size_t i = 0; i < searched_bytes; ++i) ++seen[static_cast<unsigned char>(upcase_char(bytes[i]))];
    }
    auto rarer = [&](std::size_t a, std::size_t b) {
        return seen[static_cast<unsigned char>(upper_word[a])] < seen[static_cast<unsigned char>(upper_word[b])];
    };
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < upper_word.size(); ++i)
        if (rarer(i, rarest)) rarest = i;
    std::size_t next = rarest == 0 && upper_word.size() > 1 ? 1 : 0;
    for (std::size_t i = 0; i < upper_word.size(); ++i)
        if (i != rarest && rarer(i, next)) next = i;
    const auto [first, second] = std::minmax(rarest, next);
    search_filter filter{sought(upper_word[first]), sought(upper_word[second]), first, second - first,
                         fitting_starts(upper_word.size()), {}};
    for (std::size_t s = 0; s < filtered_places; ++s) filter.not_start[s] = has_place(filter.starts, s) ? 0 : 0xFF;
    return filter;
}

// A record whose places pass the filter, and those places.
struct candidate {
    std::size_t record;
    start_places starts;
};

// Zero when the byte is the one sought.
unsigned char differs(const sought_byte& b, unsigned char byte) {
    return static_cast<unsigned char>((byte | b.fold) ^ b.value);
}

// The places that pass the filter, from the record's byte at the first
// sought byte's place in the word.
start_places passing_places(const unsigned char* bytes, const search_filter& f) {
    start_places found{};
    for (std::size_t s = 0; s < searched_bytes; ++s)
        if (has_place(f.starts, s) && (differs(f.first, bytes[s]) | differs(f.second, bytes[s + f.distance])) == 0)
            found[s / 64] |= std::uint64_t{1} << (s % 64);
    return found;
}

// The first record from `from` on with places that pass the filter; count
// when none has. The loop over a record's places is one the compiler can
// turn into vector instructions; the places themselves are found only for
// the records that pass.
candidate next_candidate_portable(const unsigned char* records, std::size_t count, std::size_t from,
                                  const search_filter& f) {
    for (std::size_t r = from; r < count; ++r) {
        const unsigned char* bytes = records + r * record_size + f.first_at;
        const unsigned char* later = bytes + f.distance;
        unsigned char fewest = 0xFF;
        for (std::size_t s = 0; s < filtered_places; ++s)
            fewest = std::min(fewest, static_cast<unsigned char>(differs(f.first, bytes[s]) |
                                                                 differs(f.second, later[s]) | f.not_start[s]));
        if (fewest == 0) return {r, passing_places(bytes, f)};
    }
    return {count, {}};
}

#if defined(__x86_64__) && defined(__GNUC__)
// The sought bytes in every byte of AVX2 vectors, and the places where the
// word may begin in four.
struct avx2_filter {
    __m256i fold_first, first, fold_second, second;
    __m256i starts[4];
};

// Where 32 places from `bytes`, of those in `starts`, pass the filter: 0xFF
// in each byte that does.
__attribute__((target("avx2"))) inline __m256i passing_bytes(const avx2_filter& v, const unsigned char* bytes,
                                                             std::size_t distance, const __m256i& starts) {
    const __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), v.fold_first);
    const __m256i b = _mm256_or_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + distance)), v.fold_second);
    return _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, v.first), _mm256_cmpeq_epi8(b, v.second)),
                            starts);
}

// The same as next_candidate_portable with AVX2: a record's places in four
// 32-byte vectors of each sought byte.
__attribute__((target("avx2"))) candidate next_candidate_avx2(const unsigned char* records, std::size_t count,
                                                              std::size_t from, const search_filter& f) {
    avx2_filter v{_mm256_set1_epi8(static_cast<char>(f.first.fold)),
                  _mm256_set1_epi8(static_cast<char>(f.first.value)),
                  _mm256_set1_epi8(static_cast<char>(f.second.fold)),
                  _mm256_set1_epi8(static_cast<char>(f.second.value)),
                  {}};
    for (std::size_t i = 0; i < std::size(v.starts); ++i)
        v.starts[i] = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.not_start.data() + 32 * i)), _mm256_set1_epi8(-1));
    for (std::size_t r = from; r < count; ++r) {
        const unsigned char* bytes = records + r * record_size + f.first_at;
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(passing_bytes(v, bytes, f.distance, v.starts[0]),
                            passing_bytes(v, bytes + 32, f.distance, v.starts[1])),
            _mm256_or_si256(passing_bytes(v, bytes + 64, f.distance, v.starts[2]),
                            passing_bytes(v, bytes + 96, f.distance, v.starts[3])));
        if (_mm256_testz_si256(any, any) == 0) return {r, passing_places(bytes, f)};
    }
    return {count, {}};
}

// The sought bytes in every byte of AVX-512 vectors.
struct avx512_filter {
    __m512i fold_first, first, fold_second, second;
};

// The places among 64 from `bytes` whose two bytes pass the filter, of the
// starts given.
__attribute__((target("avx512bw"))) inline std::uint64_t passing_places(const avx512_filter& v,
                                                                        const unsigned char* bytes,
                                                                        std::size_t distance, __mmask64 starts) {
    const __m512i a = _mm512_or_si512(_mm512_loadu_si512(bytes), v.fold_first);
    const __m512i b = _mm512_or_si512(_mm512_loadu_si512(bytes + distance), v.fold_second);
    return _mm512_mask_cmpeq_epi8_mask(_mm512_mask_cmpeq_epi8_mask(starts, a, v.first), b, v.second);
}

// The same with AVX-512: a record's places in two 64-byte vectors of each
// sought byte.
__attribute__((target("avx512bw"))) candidate next_candidate_avx512(const unsigned char* records,
                                                                    std::size_t count, std::size_t from,
                                                                    const search_filter& f) {
    const avx512_filter v{_mm512_set1_epi8(static_cast<char>(f.first.fold)),
                          _mm512_set1_epi8(static_cast<char>(f.first.value)),
                          _mm512_set1_epi8(static_cast<char>(f.second.fold)),
                          _mm512_set1_epi8(static_cast<char>(f.second.value))};
    for (std::size_t r = from; r < count; ++r) {
        const unsigned char* bytes = records + r * record_size + f.first_at;
        const std::uint64_t low = passing_places(v, bytes, f.distance, f.starts[0]);
        const std::uint64_t high = passing_places(v, bytes + 64, f.distance, f.starts[1]);
        if ((low | high) != 0) return {r, {low, high}};
    }
    return {count, {}};
}
#endif

candidate next_candidate(search_vectors vectors, const unsigned char* records, std::size_t count,
                         std::size_t from, const search_filter& filter) {
    switch (vectors) {
#if defined(__x86_64__) && defined(__GNUC__)
    case search_vectors::avx512:
        return next_candidate_avx512(records, count, from, filter);
    case search_vectors::avx2:
        return next_candidate_avx2(records, count, from, filter);
#endif
    default:
        return next_candidate_portable(records, count, from, filter);
    }
}

// Whether the word is at one of the places.
bool holds_at_any(const device_record& record, start_places starts, std::string_view upper_word) {
    for (std::size_t word = 0; word < starts.size(); ++word)
        for (std::uint64_t bits = starts[word]; bits != 0; bits &= bits - 1)
            if (record_holds_at(record, word * 64 + static_cast<std::size_t>(std::countr_zero(bits)), upper_word))
                return true;
    return false;
}

}  // namespace

bool processor_has(search_vectors vectors) {
    switch (vectors) {
    case search_vectors::portable:
        return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case search_vectors::avx2:
        return __builtin_cpu_supports("avx2");
    case search_vectors::avx512:
        return __builtin_cpu_supports("avx512bw");
#endif
    default:
        return false;
    }
}

// The widest vectors the processor has.
search_vectors widest_vectors() {
    for (search_vectors vectors : {search_vectors::avx512, search_vectors::avx2})
        if (processor_has(vectors)) return vectors;
    return search_vectors::portable;
}

block_search::block_search(std::string_view upper_word, search_vectors vectors)
    : word_(upper_word), vectors_(vectors) {}

block_search::~block_search() = default;

std::size_t block_search::first_holding(const device_record* records, std::size_t count) {
    if (!filter_) filter_ = std::make_unique<search_filter>(make_filter(word_, records, count));
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    for (candidate c = next_candidate(vectors_, bytes, count, 0, *filter_); c.record < count;
         c = next_candidate(vectors_, bytes, count, c.record + 1, *filter_))
        if (holds_at_any(records[c.record], c.starts, word_)) return c.record;
    return count;
}

}  // namespace harnex
