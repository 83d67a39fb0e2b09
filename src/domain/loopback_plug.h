// The loopback plug for one device: a connector that joins pins of the
// device's own port, the first test of a port that seems dead. Its data
// output comes back on its data input, and each input the device needs on
// is held on by one of its own outputs that a technician would use.
#pragma once

#include <string>
#include <vector>

#include "domain/device_pins.h"
#include "domain/pin_numbering.h"
#include "domain/wiring.h"

namespace harnex {

// The device's pins are on side 'L' of each net.
struct loopback_plug {
    // Each net its output first and then its inputs in rising order, the
    // nets in the order of their outputs; none when the device cannot be
    // looped.
    std::vector<net> nets;
    // Why the device cannot be looped: it lacks a data output or a data
    // input. Empty when it can.
    std::vector<std::string> reasons;
};

// The plug the rules give the device:
// - each data output to the data input;
// - each input the device needs on from its own output: a DTE's CTS from
//   its RTS, its DSR, DCD and RI from its DTR; a DCE-like port's inputs
//   from its DSR, never from its CTS or DCD, which answer them; a printer's
//   or terminal's from its steady outputs, its busy line only where no
//   other output can serve; else from another output that breaks no rule;
// - clocks, the secondary channel, RI (but a DTE's), data rate and speed
//   select and signals the program does not know left open.
loopback_plug make_loopback_plug(const device_pins& device);

// What is wrong with a plug for the device, each fault one sentence in
// DB25 numbers: a pin in two nets; a data output that does not come back
// alone on the data input; two outputs joined; an input that needs a
// driver left open while an output may feed it; an input of a DCE-like
// port waiting on itself; a busy line into the device's own inputs where
// another output can serve; an input that needs no driver driven (but a
// DTE's RI from its DTR); a pin that carries nothing; a net without an
// output.
std::vector<std::string> plug_faults(const device_pins& device, const std::vector<net>& nets);

// The notes under the plug's drawing, in the pin numbers of the end shown:
// what each net does, each input left open and why, and the busy line
// where it must hold an input on.
std::vector<std::string> plug_notes(const device_pins& device, const loopback_plug& plug,
                                    const end_numbering& end);

// The nets in the notation of hookup.nets, "L2-L3 L4-L5", or "none".
std::string plug_text(const loopback_plug& plug);

}  // namespace harnex
