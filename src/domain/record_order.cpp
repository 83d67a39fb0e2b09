// The sort order of device records.
#include "domain/record_order.h"

#include <cstddef>

#include "util/strings.h"

namespace harnex {
namespace {

int compare_field(const char* a, const char* b, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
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
