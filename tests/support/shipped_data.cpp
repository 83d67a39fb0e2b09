/*
 * Reads the shipped texts through data_path and read_file, parses them and moves the finished
 * lists out of their results. A missing file reaches the parser as empty text.
 */
#include "support/shipped_data.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/device_list.h"
#include "support/test_support.h"

namespace harnex::testing {

std::vector<wiring_diagram> shipped_diagrams() {
    result<std::vector<wiring_diagram>> diagrams = parse_hookup_nets(read_file(data_path("hookup.nets")));
    if (!diagrams) {
        // ADD_FAILURE records the failure but does not return, so the empty list is returned
        // explicitly.
        ADD_FAILURE() << "data/hookup.nets: " << diagrams.error();
        return {};
    }
    return std::move(*diagrams);
}

std::vector<device_record> starter_devices() {
    result<std::vector<device_record>> records = build_device_list(read_file(data_path("devices.txt")));
    if (!records) {
        ADD_FAILURE() << "data/devices.txt: " << records.error();
        return {};
    }
    return std::move(*records);
}

}  // namespace harnex::testing
