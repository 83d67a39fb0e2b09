// The pin numbers a cable is shown in: DB25 on both sides, or DE-9 on a side
// whose every pin in the cable is one of the nine that the usual 9-to-25
// adapter carries (EIA-574: DB25 8, 3, 2, 20, 7, 6, 4, 5, 22 are DE-9 1 to 9).
#pragma once

#include <vector>

#include "domain/wiring.h"

namespace harnex {

enum class connector { db25, de9 };

// The DE-9 pin of a DB25 pin, or 0 when the DE-9 connector has none.
int de9_pin(int db25_pin);

// The first pin of the side in the nets that has no DE-9 pin, or 0.
int pin_without_de9(const std::vector<net>& nets, char side);

// Whether every pin of the side ('L' or 'R') in the nets has a DE-9 pin.
bool side_fits_de9(const std::vector<net>& nets, char side);

struct pin_numbering {
    connector left = connector::db25;
    connector right = connector::db25;

    connector of(char side) const { return side == 'L' ? left : right; }
    // The number a pin is shown with.
    int shown(const pin_ref& pin) const;
};

}  // namespace harnex
