// The check of a cable against the two devices it is meant for, pin by pin
// as their records describe them: a cable is right for the pair when it
// has no fault. And the reasons why no cable can be right for a pair.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "domain/device_pins.h"
#include "domain/pin_numbering.h"
#include "domain/wiring.h"

namespace harnex {

// The left device is the one named on the left of the design screen, the
// right one on the right; nets name their pins with L and R accordingly.
// Each fault is one short sentence naming the device, the pin (in the
// numbers given) and its signal.
// The rules, in the order of the faults:
// - each pin in one net;
// - the signal grounds joined, and no ground joined to a signal;
// - each way data can pass, one data output to one data input, alone;
// - no two outputs in one net;
// - every input that reads off when open driven by an output that can hold
//   it on, never RI or a clock (data, RI, clocks, the secondary channel,
//   DRS, SS and signals the program does not know may stay open);
// - a printer's or terminal's busy line to an input the computer can be
//   paced over, when it has one;
// - no busy line reaching an input of its own device, through the wires or
//   through a DCE's answers (its CTS to its RTS, its DCD to its DTR);
// - a control line (RTS, CTS, DSR, DTR, DCD) that one side reads and the
//   other drives joined to it, unless the busy line stands in between or
//   the output goes off with the reader's own busy line;
// - no busy line on a DCE's DTR, which hangs up when it is off;
// - no RTS or DTR of a DCE waiting on itself through the CTS and DCD that
//   answer them;
// - clock inputs joined only to clock outputs of the other side, and to
//   the one that times the same data where there is one (clock_sources);
// - an input the program does not know joined to nothing but the other
//   side's output of the same name;
// - every pin of the cable in use on its device, every net with an output
//   or a ground;
// - no control input fed from its own side alone while the other side has
//   an RTS, DTR or DSR to spare that could feed it without another fault.
std::vector<std::string> cable_faults(const device_pins& left, const device_pins& right,
                                      const std::vector<net>& nets,
                                      const pin_numbering& numbering = pin_numbering{});

// Whether the input (an RTS or DTR of a DCE) waits on itself in the cable:
// its driver is a CTS or DCD that answers an input that, wire by wire and
// answer by answer, depends on it again.
bool waits_on_itself(const device_pins& left, const device_pins& right,
                     const std::vector<net>& nets, const pin_ref& input);

// Each busy line with an input of its own device that goes off with it.
std::vector<std::pair<pin_ref, pin_ref>> own_busy_loops(const device_pins& left,
                                                        const device_pins& right,
                                                        const std::vector<net>& nets);

// The other side's clock outputs one of which a clock input must be wired
// to: TC from TC, RC from RC, ETC from ETC; else between two DTE-like sides
// RC from ETC, between two DCE-like sides ETC from RC. None when the input
// is no clock input or may stay open.
std::vector<pin_ref> clock_sources(const device_pins& left, const device_pins& right,
                                   const pin_ref& input);

// Empty when some cable can be right for the pair; otherwise why none can.
std::vector<std::string> cabling_obstacles(const device_pins& left, const device_pins& right);

}  // namespace harnex
