// The entry form, its field editor and its help on arbitrary key sequences,
// each on an empty database.
#include "devices/database.h"
#include "entry/form.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    fuzz::write_file("database.dat", "");
    if (!db_open()) return 0;
    fuzz::push_key_bytes(console, data, size);
    try {
        enter_device();
    } catch (const keys_exhausted&) {
    }
    fuzz::check(db_record_count() <= 1, "at most one record stored");
    return 0;
}
