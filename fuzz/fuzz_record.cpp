// The classifiers, the picker and the device display on arbitrary records.
// The whole input is database.dat; the bytes after the last whole record
// are also the keys that move the picker's bar before Enter picks a record.
#include <cstring>

#include "storage/database.h"
#include "screens/display.h"
#include "domain/classifier.h"
#include "fuzz_support.h"
#include "console/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    std::size_t whole = size - size % record_size;
    for (std::size_t at = 0; at < whole; at += record_size) {
        device_record record;
        std::memcpy(&record, data + at, record_size);
        classify_computer_config(record);
        classify_peripheral_config(record);
    }
    fuzz::write_file("database.dat", fuzz::as_text(data, size));
    if (!db_open()) return 0;
    fuzz::check(db_record_count() == static_cast<int>(whole / record_size), "the record count");
    fuzz::push_key_bytes(console, data + whole, size - whole);
    console.push_keys({key_enter, 'x'});
    try {
        show_device();
    } catch (const keys_exhausted&) {
    }
    return 0;
}
