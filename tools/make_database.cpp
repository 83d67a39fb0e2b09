// make_database: builds database.dat from its readable source.
//
//   make_database data/devices.txt data/database.dat
//
// The source holds one block of "key: value" lines per device (its header
// documents the keys). Every device's wiring is classified, and the tool
// fails when a device does not classify as the code it expects, so the
// stored codes are always what the program itself would compute.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "domain/device_list.h"
#include "tooling/whole_files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_database DEVICES.TXT DATABASE.DAT\n";
        return 2;
    }
    const std::optional<std::string> text = harnex::read_whole_file(argv[1]);
    if (!text) {
        std::cerr << "make_database: cannot read " << argv[1] << "\n";
        return 1;
    }
    const harnex::result<std::vector<harnex::device_record>> records =
        harnex::build_device_list(*text);
    if (!records) {
        std::cerr << "make_database: " << argv[1] << ": " << records.error() << "\n";
        return 1;
    }
    if (!harnex::write_whole_file(argv[2], harnex::encode_device_list(*records))) {
        std::cerr << "make_database: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << records->size() << " devices\n";
    return 0;
}
