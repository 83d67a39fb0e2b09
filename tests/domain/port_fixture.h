// Hand-made serial ports for the cable design tests: records built pin by
// pin, the textbook ports a technician meets at the bench, and cables
// written in hook-up notation ("L2-R3 L7-R7").
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "domain/hookup_drawing.h"
#include "support/record_fixture.h"

namespace harnex::testing {

struct pin_spec {
    int pin;
    const char* name;
    char direction;
};

// A record with the given code and only the given pins in use.
inline device_record port_record(std::string_view product, std::string_view code,
                                 std::initializer_list<pin_spec> pins, std::string_view flow = "",
                                 std::string_view xon = "") {
    device_record record = make_record("Bench", product, "Port");
    set_field(record.pin_config, code);
    for (const pin_spec& p : pins) set_pin(record, p.pin, p.name, p.direction);
    set_field(record.flow_control, flow);
    set_field(record.xon, xon);
    return record;
}

// A PC's DB25 port: a DTE with the full set of modem controls.
inline device_record pc_db25() {
    return port_record("PC DB25", "C01",
                       {{1, "PG", 'N'}, {2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'},
                        {5, "CTS", 'T'}, {6, "DSR", 'T'}, {7, "SG", 'N'}, {8, "DCD", 'T'},
                        {20, "DTR", 'F'}, {22, "RI", 'T'}});
}

// A PC's 9-pin port through a 9-to-25 adapter: the same signals on the
// DB25 numbers, but no frame ground.
inline device_record pc_9pin() {
    return port_record("PC 9-pin", "C01",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {5, "CTS", 'T'},
                        {6, "DSR", 'T'}, {7, "SG", 'N'}, {8, "DCD", 'T'}, {20, "DTR", 'F'},
                        {22, "RI", 'T'}});
}

// An external modem: the DCE side of the same signals.
inline device_record external_modem() {
    return port_record("External modem", "C14",
                       {{1, "PG", 'N'}, {2, "TD", 'T'}, {3, "RD", 'F'}, {4, "RTS", 'T'},
                        {5, "CTS", 'F'}, {6, "DSR", 'F'}, {7, "SG", 'N'}, {8, "DCD", 'F'},
                        {20, "DTR", 'T'}, {22, "RI", 'F'}});
}

// A synchronous modem: the same, with its transmit and receive clocks
// and the input for the terminal's transmit clock.
inline device_record synchronous_modem() {
    return port_record("Synchronous modem", "C14",
                       {{1, "PG", 'N'}, {2, "TD", 'T'}, {3, "RD", 'F'}, {4, "RTS", 'T'},
                        {5, "CTS", 'F'}, {6, "DSR", 'F'}, {7, "SG", 'N'}, {8, "DCD", 'F'},
                        {15, "TC", 'F'}, {17, "RC", 'F'}, {20, "DTR", 'T'}, {24, "ETC", 'T'}});
}

// A DTE for a synchronous line: it takes both clocks from the modem and
// may give the modem its own transmit clock.
inline device_record synchronous_terminal() {
    device_record port = pc_db25();
    set_pin(port, 15, "TC", 'T');
    set_pin(port, 17, "RC", 'T');
    set_pin(port, 24, "ETC", 'F');
    return port;
}

// A modem whose remote and local loopback inputs (RL on 21, LL on 18) put
// it into a test mode while on.
inline device_record modem_with_loop_tests() {
    device_record modem = external_modem();
    set_pin(modem, 18, "LL", 'T');
    set_pin(modem, 21, "RL", 'T');
    return modem;
}

// A DTE whose record uses old names for its handshake on the standard
// pins: RS for RTS on 4, CS for CTS on 5, TR for DTR on 20.
inline device_record old_names_port() {
    return port_record("Old names", "C05",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RS", 'F'}, {5, "CS", 'T'},
                        {7, "SG", 'N'}, {20, "TR", 'F'}});
}

// A host's terminal port wired as DCE: holds CTS, DSR and DCD on and waits
// for DTR.
inline device_record dce_host_port() {
    return port_record("DCE host port", "C02",
                       {{1, "PG", 'N'}, {2, "TD", 'T'}, {3, "RD", 'F'}, {5, "CTS", 'F'},
                        {6, "DSR", 'F'}, {7, "SG", 'N'}, {8, "DCD", 'F'}, {20, "DTR", 'T'}});
}

// Printers that signal busy on one pin, named in their FLOW CTRL field.
inline device_record printer_busy_on_4() {
    return port_record("Printer busy on 4", "P12",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {5, "CTS", 'T'},
                        {7, "SG", 'N'}},
                       "4", "NO");
}

inline device_record printer_busy_on_11() {
    return port_record("Printer busy on 11", "P05",
                       {{1, "PG", 'N'}, {2, "TD", 'F'}, {3, "RD", 'T'}, {5, "CTS", 'T'},
                        {6, "DSR", 'T'}, {7, "SG", 'N'}, {8, "DCD", 'T'}, {11, "PB", 'F'},
                        {20, "DTR", 'F'}},
                       "11", "YES");
}

// Busy on 11 but printing only while DSR is on; RTS and DTR stay on.
inline device_record printer_busy_on_11_needs_dsr() {
    return port_record("Printer busy on 11, needs DSR", "P05",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {6, "DSR", 'T'},
                        {7, "SG", 'N'}, {11, "PB", 'F'}, {20, "DTR", 'F'}},
                       "11", "NO");
}

inline device_record printer_busy_on_19() {
    return port_record("Printer busy on 19", "P01",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {5, "CTS", 'T'},
                        {6, "DSR", 'T'}, {7, "SG", 'N'}, {8, "DCD", 'T'}, {19, "SRTS", 'F'},
                        {20, "DTR", 'F'}},
                       "19", "NO");
}

inline device_record printer_busy_on_20() {
    return port_record("Printer busy on 20", "P11",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {6, "DSR", 'T'}, {7, "SG", 'N'},
                        {20, "DTR", 'F'}},
                       "20", "NO");
}

// Busy on DTR, printing only while DSR is on; its RTS stays on.
inline device_record printer_steady_rts() {
    return port_record("Printer with steady RTS", "P08",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {6, "DSR", 'T'},
                        {7, "SG", 'N'}, {20, "DTR", 'F'}},
                       "20", "NO");
}

// A printer paced by XON/XOFF alone: no control pins at all.
inline device_record xon_printer() {
    return port_record("XON/XOFF printer", "P06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}},
                       "", "YES");
}

// A terminal with the whole handshake, busy on DTR.
inline device_record full_terminal() {
    return port_record("Full-handshake terminal", "P03",
                       {{1, "PG", 'N'}, {2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'},
                        {5, "CTS", 'T'}, {6, "DSR", 'T'}, {7, "SG", 'N'}, {8, "DCD", 'T'},
                        {20, "DTR", 'F'}},
                       "20", "YES");
}

// A terminal with the whole handshake and no busy line: XON/XOFF paces it.
inline device_record plain_terminal() {
    return port_record("Terminal", "P10",
                       {{1, "PG", 'N'}, {2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'},
                        {5, "CTS", 'T'}, {6, "DSR", 'T'}, {7, "SG", 'N'}, {8, "DCD", 'T'},
                        {20, "DTR", 'F'}},
                       "", "YES");
}

// Three wires and nothing else, as a console port.
inline device_record three_wire_console() {
    return port_record("Three-wire", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}});
}

// A DTE with RTS and CTS only, RTS held on.
inline device_record rts_cts_port() {
    return port_record("RTS and CTS", "C05",
                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {5, "CTS", 'T'},
                        {7, "SG", 'N'}});
}

// "L2-R3 L7-R7" as nets.
inline std::vector<net> nets_of(std::string_view text) {
    std::vector<net> nets;
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        net wires;
        std::istringstream pins(word);
        std::string pin;
        while (std::getline(pins, pin, '-')) wires.push_back({pin[0], std::stoi(pin.substr(1))});
        nets.push_back(wires);
    }
    return nets;
}

// The nets back in hook-up notation, joined by blanks.
inline std::string cable_text(const std::vector<net>& nets) {
    std::string text;
    for (const net& wires : nets) {
        if (!text.empty()) text += ' ';
        text += net_text(wires);
    }
    return text;
}

}  // namespace harnex::testing
