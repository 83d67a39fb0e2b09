// make_database: builds database.dat from its readable source.
//
//   make_database data/devices.txt data/database.dat
//
// The source holds one block of "key: value" lines per device (its header
// documents the keys). Every device's wiring is classified, and the tool
// fails when a device does not classify as the code it expects, so the
// stored codes are always what the program itself would compute.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "domain/device_list.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_database DEVICES.TXT DATABASE.DAT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_database: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const harnex::result<std::vector<harnex::device_record>> records =
        harnex::build_device_list(text.str());
    if (!records) {
        std::cerr << "make_database: " << argv[1] << ": " << records.error() << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << harnex::encode_device_list(*records);
    if (!out.flush()) {
        std::cerr << "make_database: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << records->size() << " devices\n";
    return 0;
}
