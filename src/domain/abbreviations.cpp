// The abbreviation table.
#include "domain/abbreviations.h"

#include <cstring>

namespace harnex {

// Keeps the signal names in one flat array, each abbreviation at an even index with its name right
// after it, and finds a name by scanning the pairs. "AB  " is at index 2 and its name at 3. The
// scan goes from the front, so pairs may stand in any order, but abbreviation_count must follow
// the table's size and the empty text must stay last.
const std::array<const char*, 105> abbreviation_table = {
    "A   ", "Alarm",
    "AB  ", "Auxiliary Busy",
    "B   ", "Busy",
    "BO  ", "Buffer Overrun",
    "CD  ", "Carrier Detect",
    "CG  ", "Chassis Ground",
    "CR  ", "Common Return",
    "CTS ", "Clear to Send",
    "C   ", "Clock",
    "DCD ", "Data Carrier Detect",
    "DI  ", "Data In",
    "DO  ", "Data Out",
    "DRS ", "Data Rate Select",
    "DSR ", "Data Set Ready",
    "DTR ", "Data Terminal Ready",
    "EG  ", "Earth Ground",
    "EC  ", "External Clock",
    "EI  ", "EIA In",
    "EO  ", "EIA Out",
    "ETC ", "External Transmit Clock",
    "ERC ", "External Receive Clock",
    "F   ", "Fault",
    "FG  ", "Frame Ground",
    "G   ", "Ground",
    "ID  ", "Input Data",
    "LG  ", "Logic Ground",
    "MR  ", "Modem Ready",
    "OD  ", "Output Data",
    "PB  ", "Printer Busy",
    "PG  ", "Protective Ground",
    "RC  ", "Rec. Clk/Reverse Channel",
    "RD  ", "Receive Data",
    "RLSD", "Rec.Line Signal Detect",
    "RT  ", "Receive Timing",
    "RTS ", "Request to Send",
    "RI  ", "Ring Indicator",
    "SCTS", "Secondary Cl'r to Send",
    "SDCD", "Secondary DCD",
    "SRTS", "Secondary Req.to Send",
    "SI  ", "Serial In",
    "SO  ", "Serial Out",
    "S   ", "Shield",
    "SC  ", "Signal Common",
    "SG  ", "Signal Ground",
    "SS  ", "Speed Select",
    "SRD ", "Supervisory Rec. Data",
    "STD ", "Supervisory Trans.Data",
    "T   ", "Timing",
    "TC  ", "Transmit Clock",
    "TD  ", "Transmit Data",
    "TST ", "Transmit Signal Timing",
    "TT  ", "Transmit Timing",
    "",
};

// The match is exact, so the caller pads and upper-cases first: "CTS " is found, "CTS" and "cts "
// are not.
const char* abbreviation_name(const char* abbreviation) {
    for (int i = 0; i < abbreviation_count; i += 2)
        if (std::strcmp(abbreviation_table[i], abbreviation) == 0) return abbreviation_table[i + 1];
    // Index 104, just past the pairs, holds the empty text, so callers can test the first
    // character without a null check.
    return abbreviation_table[abbreviation_count];
}

}  // namespace harnex
