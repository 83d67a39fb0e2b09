// The entry form, field editor and entry help on arbitrary key sequences.
#include <stdlib.h>

#include "devices/database.h"
#include "entry/form.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    static bool database_ready = [] {
        // No print spooler can be found: the help's paper copy stays off.
        setenv("PATH", "/nonexistent", 1);
        fuzz::write_file("database.dat", "");
        return db_open();
    }();
    if (!database_ready) return 0;
    fuzz::push_key_bytes(console, data, size);
    try {
        enter_device();
    } catch (const keys_exhausted&) {
    }
    return 0;
}
