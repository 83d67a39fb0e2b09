// The pin numbers a cable is shown in: DB25 on both sides, or DE-9 on a side
// whose device can be one: the usual 9-to-25 adapter carries nine pins
// (EIA-574: DB25 8, 3, 2, 20, 7, 6, 4, 5, 22 are DE-9 1 to 9).
#pragma once

#include "domain/device_pins.h"
#include "domain/wiring.h"

namespace harnex {

enum class connector { db25, de9 };

// The pin of the connector that carries a DB25 pin's signal, or 0 when the
// connector has none.
int connector_pin(connector kind, int db25_pin);

// The first pin of the device's record that carries a signal or a signal
// ground and that the connector lacks; 0 when the device can have that
// connector. A frame ground never stands in the way: the shell carries it.
int pin_lacking(const device_pins& device, connector kind);

struct pin_numbering {
    connector left = connector::db25;
    connector right = connector::db25;

    connector of(char side) const { return side == 'L' ? left : right; }
    // The number a pin is shown with.
    int shown(const pin_ref& pin) const;
};

}  // namespace harnex
