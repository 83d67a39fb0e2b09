// The sort order of device records.
#include "domain/record_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "util/strings.h"

namespace harnex {
namespace {

int compare_field(const char* a, const char* b, std::size_t width) {
    // Where the bytes are the same, so are their upper cases: the compare
    // begins at the first byte that differs, unless a zero byte ended both
    // texts before it.
    std::size_t same = 0;
    for (; same + 8 <= width; same += 8) {
        std::uint64_t left = 0;
        std::uint64_t right = 0;
        std::memcpy(&left, a + same, 8);
        std::memcpy(&right, b + same, 8);
        if (left != right) break;
        constexpr std::uint64_t ones = 0x0101010101010101u;
        if (((left - ones) & ~left & (ones << 7)) != 0) return 0;  // a zero byte among them
    }
    while (same < width && a[same] == b[same]) {
        if (a[same] == '\0') return 0;
        ++same;
    }
    for (std::size_t i = same; i < width; ++i) {
        auto left = static_cast<unsigned char>(upcase_char(a[i]));
        auto right = static_cast<unsigned char>(upcase_char(b[i]));
        if (left != right) return left < right ? -1 : 1;
        if (left == 0) return 0;
    }
    return 0;
}

}  // namespace

int db_compare_keys(const device_record& a, const device_record& b) {
    if (int order = compare_field(a.company, b.company, sizeof a.company); order != 0) return order;
    if (int order = compare_field(a.product, b.product, sizeof a.product); order != 0) return order;
    return compare_field(a.port, b.port, sizeof a.port);
}

}  // namespace harnex
