// The classifiers, the picker and the device display on arbitrary records.
#include <cstring>
#include <string_view>

#include "devices/database.h"
#include "devices/display.h"
#include "entry/classifier.h"
#include "fuzz_support.h"
#include "screen/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size >= record_size) {
        device_record record;
        std::memcpy(&record, data, record_size);
        classify_computer_config(record);
        classify_peripheral_config(record);
    }
    fuzz::write_file("database.dat", bytes);
    if (!db_open()) return 0;
    db_reset_cache();
    // Jump around the list by letter, choose, and leave the display.
    console.push_keys({'m', key_down, key_page_down, 'a', key_enter, 'x'});
    try {
        show_device();
    } catch (const keys_exhausted&) {
    }
    return 0;
}
