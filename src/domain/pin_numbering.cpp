#include "domain/pin_numbering.h"

#include <algorithm>
#include <array>

namespace harnex {
namespace {

// DE-9 pin i + 1 carries DB25 pin db25_of_de9[i].
constexpr std::array db25_of_de9{8, 3, 2, 20, 7, 6, 4, 5, 22};

int de9_pin(int db25_pin) {
    const auto found = std::find(db25_of_de9.begin(), db25_of_de9.end(), db25_pin);
    return found == db25_of_de9.end() ? 0 : static_cast<int>(found - db25_of_de9.begin()) + 1;
}

}  // namespace

int connector_pin(connector kind, int db25_pin) {
    return kind == connector::de9 ? de9_pin(db25_pin) : db25_pin;
}

int pin_lacking(const device_pins& device, connector kind) {
    for (int pin = 1; pin <= pin_count; ++pin)
        if ((device.carries_signal(pin) || device.is_signal_ground(pin)) &&
            connector_pin(kind, pin) == 0)
            return pin;
    return 0;
}

int pin_numbering::shown(const pin_ref& pin) const { return connector_pin(of(pin.side), pin.pin); }

}  // namespace harnex
