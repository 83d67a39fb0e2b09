// The reader of the devices' text on arbitrary input: no crash, and every
// device it takes comes back byte for byte when it is written as text and
// read again. The first whole record's worth of bytes is also written as
// text as a raw record, which must not crash the writer or the reader.
#include <cstring>
#include <string>
#include <vector>

#include "domain/device_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    const std::string_view text = fuzz::as_text(data, size);
    for (const device_list_options options : {device_list_options{true, false}, device_list_options{false, true}}) {
        for (const listed_device& device : read_device_list(text, options)) {
            fuzz::check(device.problem.empty() || device.problem_line >= device.line, "the problem's line");
            if (!device.problem.empty()) continue;
            const std::string again = device_list_text({device.record});
            const std::vector<listed_device> back = read_device_list(again, {true, false});
            fuzz::check(back.size() == 1, "one device read back");
            fuzz::check(back[0].problem.empty(), "the device read back without a problem");
            fuzz::check(std::memcmp(&back[0].record, &device.record, sizeof device.record) == 0,
                        "the same record read back");
        }
    }
    if (size >= record_size) {
        device_record raw;
        std::memcpy(&raw, data, record_size);
        (void)read_device_list(device_list_text({raw}), {true, false});
    }
    return 0;
}
