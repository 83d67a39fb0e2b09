/*
 * Turns DB25 pin numbers into DE-9 ones by searching a nine-entry table, with 0 for a pin the
 * table lacks; the test for whether a side fits DE-9 rests on that 0.
 */
#include "domain/pin_numbering.h"

#include <algorithm>
#include <array>

namespace harnex {
namespace {

// DE-9 pin i + 1 carries DB25 pin db25_of_de9[i].
constexpr std::array db25_of_de9{8, 3, 2, 20, 7, 6, 4, 5, 22};

}  // namespace

int de9_pin(int db25_pin) {
    const auto found = std::find(db25_of_de9.begin(), db25_of_de9.end(), db25_pin);
    // The place in the table plus one is the DE-9 pin: DB25 20 stands at index 3, so it gives 4.
    return found == db25_of_de9.end() ? 0 : static_cast<int>(found - db25_of_de9.begin()) + 1;
}

int pin_without_de9(const std::vector<net>& nets, char side) {
    for (const net& wires : nets)
        for (const pin_ref& pin : wires)
            if (pin.side == side && de9_pin(pin.pin) == 0) return pin.pin;
    return 0;
}

bool side_fits_de9(const std::vector<net>& nets, char side) {
    return pin_without_de9(nets, side) == 0;
}

int pin_numbering::shown(const pin_ref& pin) const {
    return of(pin.side) == connector::de9 ? de9_pin(pin.pin) : pin.pin;
}

}  // namespace harnex
