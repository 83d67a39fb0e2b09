#include "support/shipped_data.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/device_list.h"
#include "support/test_support.h"

namespace harnex::testing {

std::vector<wiring_diagram> shipped_diagrams() {
    std::vector<wiring_diagram> diagrams;
    std::string error;
    if (!parse_hookup_nets(read_file(data_path("hookup.nets")), diagrams, error))
        ADD_FAILURE() << "data/hookup.nets: " << error;
    return diagrams;
}

std::vector<device_record> starter_devices() {
    std::vector<device_record> records;
    std::string error;
    if (!build_device_list(read_file(data_path("devices.txt")), records, error))
        ADD_FAILURE() << "data/devices.txt: " << error;
    return records;
}

}  // namespace harnex::testing
