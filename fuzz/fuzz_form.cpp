// The entry form, its field editor and its help on arbitrary key sequences,
// each on an empty database.
#include <cstring>

#include "storage/database.h"
#include "domain/classifier.h"
#include "screens/form.h"
#include "fuzz_support.h"

namespace {

bool carries_data(const harnex::device_record& record, int pin) {
    char direction = harnex::pin_direction(record, pin);
    return direction == 'T' || direction == 'F';
}

// A stored record holds what the form's checks let through.
void check_stored(const harnex::device_record& record) {
    using harnex::fuzz::check;
    // strcmp needs a terminator, so the three code characters are copied into four bytes that end
    // in zero.
    const char code[4] = {record.pin_config[0], record.pin_config[1], record.pin_config[2], 0};
    const char* computer = harnex::classify_computer_config(record);
    const char* peripheral = harnex::classify_peripheral_config(record);
    // Three blanks mean that no code was stored. That passes only when at least one classifier
    // answers "call" and pin 2 or pin 3 has direction T or F.
    if (std::strcmp(code, "   ") == 0) {
        check((std::strcmp(computer, "call") == 0 || std::strcmp(peripheral, "call") == 0) &&
                  (carries_data(record, 2) || carries_data(record, 3)),
              "only a device with a data pin that no code fits is stored uncoded");
    } else {
        check(std::strcmp(code, computer) == 0 || std::strcmp(code, peripheral) == 0,
              "the stored code is the record's own");
    }
    check(record.config_end == 0 && record.line_end[0] == '\r' && record.line_end[1] == '\n',
          "the record's fixed bytes");
    for (const harnex::pin_entry& pin : record.pins) {
        // strchr also finds the zero that ends " TFN", so a direction of 0 would pass without the
        // separate test.
        check(pin.zero == 0 && std::strchr(" TFN", pin.direction) != nullptr && pin.direction != 0,
              "a pin's direction");
        for (char c : pin.abbreviation)
            check(!(c >= 'a' && c <= 'z'), "an upper-case abbreviation");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    fuzz::write_file("database.dat", "");
    if (!db_open()) return 0;
    fuzz::push_key_bytes(console, data, size);
    // If the keys run out inside enter_device, result stays -1 and the count check below expects
    // an empty database, as it does for every return value but 1.
    int result = -1;
    try {
        result = enter_device();
    } catch (const keys_exhausted&) {
    }
    fuzz::check(db_record_count() == (result == 1 ? 1 : 0),
                "a record is stored when the form says so");
    // The database began empty, so the one stored record has index 0.
    if (result == 1) check_stored(*db_get_record(0));
    return 0;
}
