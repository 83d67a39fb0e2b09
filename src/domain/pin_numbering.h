// The pin numbers a cable or a plug is shown in: each end DB25, or another
// connector its device can have. A DE-9 is the usual 9-to-25 adapter
// (EIA-574: DB25 8, 3, 2, 20, 7, 6, 4, 5, 22 are DE-9 1 to 9). An RJ45 is
// wired either to EIA-561, which numbers by circuit as a DE-9 does, or in
// the rolled console scheme, which a flat rollover cable joins: there a
// device that receives on pin 2 (or sends on 3) takes the mirror image of
// the others' numbering, so that a flat cable crosses data and handshakes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/device_pins.h"
#include "domain/wiring.h"

namespace harnex {

// In the order the design screen steps through them.
enum class connector { db25, de9, rj45, rolled };
inline constexpr std::array all_connectors{connector::db25, connector::de9, connector::rj45,
                                           connector::rolled};

// The numbering of one end: its connector and, on a rolled RJ45, whether
// the device takes the mirrored side of the scheme (end_for decides that
// from the record).
struct end_numbering {
    constexpr end_numbering(connector kind_shown = connector::db25, bool mirror = false)
        : kind(kind_shown), mirrored(mirror) {}

    connector kind;
    bool mirrored;

    // The pin of the connector that carries a DB25 pin's signal, or 0 when
    // the connector has no place for it. On an RJ45 two DB25 pins may share
    // one place (EIA-561 pin 1 is DSR or RI); a record uses one of them.
    int shown(int db25_pin) const;
    // A second pin of the connector that carries the same signal, or 0: on
    // a rolled RJ45, pin 5 beside pin 4, both signal ground.
    int twin(int db25_pin) const;
};

// The end's numbering for the device: a rolled RJ45 mirrored for a device
// that receives on pin 2 or sends on pin 3.
end_numbering end_for(connector kind, const device_pins& device);

// The first pin of the device's record that carries a signal or a signal
// ground and that has no place of its own on the connector (none at all,
// or one another pin it uses already takes); 0 when the device can have
// that connector. A frame ground never stands in the way: a DE-9 carries it
// on the shell, an RJ45 not at all.
int pin_lacking(const device_pins& device, connector kind);

// The connectors the device can have, DB25 first, in the order above.
std::vector<connector> fitting_connectors(const device_pins& device);
// The connector after the one given that the device can have, DB25 after
// the last.
connector next_fitting(const device_pins& device, connector kind);

struct pin_numbering {
    end_numbering left;
    end_numbering right;

    const end_numbering& of(char side) const { return side == 'L' ? left : right; }
    // The number a pin is shown with.
    int shown(const pin_ref& pin) const { return of(pin.side).shown(pin.pin); }
};

// "DE-9 (EIA-574)", "RJ45 wired to EIA-561", "RJ45 in the rolled console
// scheme"; empty for DB25.
std::string_view connector_description(connector kind);
// The five columns before "pins" over an end's numbers: "DE-9 ", "RJ45 ",
// "Roll ", blanks for DB25.
std::string_view pins_label(connector kind);
// The connector with an article, as a refusal names it: "a DE-9".
std::string_view connector_with_article(connector kind);
// The note under a drawing that names an end that is not DB25 ("Left end:
// RJ45 wired to EIA-561."); empty for DB25.
std::string end_note(char side, connector kind);

// The command line's names of the kinds: db25, de9, rj45 (EIA-561) and
// roll (the rolled scheme).
std::optional<connector> connector_named(std::string_view name);

}  // namespace harnex
