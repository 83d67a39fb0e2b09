#include "domain/pin_numbering.h"

#include <algorithm>

namespace harnex {
namespace {

// The connector's pin for each DB25 pin, [0] unused; 0 where it has none.
using pin_map = std::array<int, pin_count + 1>;

// Pins given as {DB25 pin, connector pin} pairs; the rest have no place.
template <std::size_t size>
constexpr pin_map map_of(const std::array<std::array<int, 2>, size>& pairs) {
    pin_map map{};
    for (const auto& [db25, pin] : pairs) map[db25] = pin;
    return map;
}

constexpr pin_map de9_map = map_of<9>(
    {{{8, 1}, {3, 2}, {2, 3}, {20, 4}, {7, 5}, {6, 6}, {4, 7}, {5, 8}, {22, 9}}});
// EIA-561 pin 1 is DSR on a port that has it, else RI.
constexpr pin_map eia561_map = map_of<9>(
    {{{6, 1}, {22, 1}, {8, 2}, {20, 3}, {7, 4}, {3, 5}, {2, 6}, {5, 7}, {4, 8}}});
// The rolled scheme, DTE-like side: pin 7 is DSR, or DCD on a port without
// DSR; the ground is drawn on 4, and 5 is its twin.
constexpr pin_map rolled_map = map_of<8>(
    {{{4, 1}, {20, 2}, {2, 3}, {7, 4}, {3, 6}, {6, 7}, {8, 7}, {5, 8}}});
// The mirror image, for a DCE-like side.
constexpr pin_map rolled_mirror_map = map_of<8>(
    {{{5, 1}, {6, 2}, {8, 2}, {3, 3}, {7, 4}, {2, 6}, {20, 7}, {4, 8}}});

const pin_map& map_for(const end_numbering& end) {
    switch (end.kind) {
        case connector::de9: return de9_map;
        case connector::rj45: return eia561_map;
        case connector::rolled: return end.mirrored ? rolled_mirror_map : rolled_map;
        case connector::db25: break;
    }
    static constexpr pin_map none{};
    return none;
}

// What the program says of each connector kind, in the order of
// all_connectors.
struct connector_facts {
    connector kind;
    std::string_view option_name;   // as --left, --right and --kind take it
    std::string_view description;   // in the end's note
    std::string_view with_article;  // in a refusal: "which a DE-9 lacks"
    std::string_view pins_label;    // before "pins", five characters
};

constexpr std::array connectors{
    connector_facts{connector::db25, "db25", "", "a DB25", "     "},
    connector_facts{connector::de9, "de9", "DE-9 (EIA-574)", "a DE-9", "DE-9 "},
    connector_facts{connector::rj45, "rj45", "RJ45 wired to EIA-561", "an RJ45 wired to EIA-561", "RJ45 "},
    connector_facts{connector::rolled, "roll", "RJ45 in the rolled console scheme",
                    "an RJ45 in the rolled console scheme", "Roll "},
};
static_assert([] {
    for (std::size_t i = 0; i < connectors.size(); ++i)
        if (static_cast<std::size_t>(connectors[i].kind) != i) return false;
    return connectors.size() == all_connectors.size();
}());

constexpr const connector_facts& facts_of(connector kind) { return connectors[static_cast<std::size_t>(kind)]; }

bool uses(const device_pins& device, int pin) {
    return device.carries_signal(pin) || device.is_signal_ground(pin);
}

}  // namespace

int end_numbering::shown(int db25_pin) const {
    if (kind == connector::db25) return db25_pin;
    return db25_pin >= 1 && db25_pin <= pin_count ? map_for(*this)[db25_pin] : 0;
}

int end_numbering::twin(int db25_pin) const {
    return kind == connector::rolled && db25_pin == 7 ? 5 : 0;
}

end_numbering end_for(connector kind, const device_pins& device) {
    return {kind, kind == connector::rolled &&
                      (device.is_data_input(2) || device.is_data_output(3))};
}

int pin_lacking(const device_pins& device, connector kind) {
    const end_numbering end = end_for(kind, device);
    std::array<bool, pin_count + 1> taken{};
    for (int pin = 1; pin <= pin_count; ++pin) {
        if (!uses(device, pin)) continue;
        const int place = end.shown(pin);
        if (place == 0 || taken[static_cast<std::size_t>(place)]) return pin;
        taken[static_cast<std::size_t>(place)] = true;
    }
    return 0;
}

std::vector<connector> fitting_connectors(const device_pins& device) {
    std::vector<connector> kinds;
    for (const connector kind : all_connectors)
        if (pin_lacking(device, kind) == 0) kinds.push_back(kind);
    return kinds;
}

connector next_fitting(const device_pins& device, connector kind) {
    const std::vector<connector> kinds = fitting_connectors(device);
    const auto at = std::find(kinds.begin(), kinds.end(), kind);
    if (at == kinds.end() || at + 1 == kinds.end()) return connector::db25;
    return *(at + 1);
}

std::string_view connector_description(connector kind) { return facts_of(kind).description; }

std::string_view pins_label(connector kind) { return facts_of(kind).pins_label; }

std::string_view connector_with_article(connector kind) { return facts_of(kind).with_article; }

std::string end_note(char side, connector kind) {
    if (kind == connector::db25) return "";
    std::string note = side == 'L' ? "Left end: " : "Right end: ";
    note += connector_description(kind);
    if (kind == connector::rolled) note += "; its pins 4 and 5 are both signal ground";
    return note + '.';
}

std::optional<connector> connector_named(std::string_view name) {
    for (const connector_facts& facts : connectors)
        if (facts.option_name == name) return facts.kind;
    return std::nullopt;
}

}  // namespace harnex
