// The text of a cable design: the lines the design screen shows from its
// header down, and the printed page, which names the two devices above
// them; and the page of a device's loopback plug. The screens and
// harnex-cli both show these lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/cable_plan.h"
#include "domain/loopback_plug.h"
#include "domain/pin_numbering.h"
#include "domain/record.h"

namespace harnex {

// Columns of the screen before each line of a drawing.
inline constexpr std::size_t drawing_indent = 21;

// Where the design's lines go: the design screen, whose drawing and notes
// take at most diagram_height lines (a made cable's faults are cut to fit),
// or the printed page, which takes them all.
enum class design_for { screen, page };

// The note lines under the cable's drawing (cable_note_lines, cut to leave
// room), then a note naming each end that is not DB25 and its connector.
std::vector<std::string> design_notes(const cable_plan& plan, const pin_numbering& numbering,
                                      std::size_t room = SIZE_MAX);

// The design's lines in the records' code page, each without its line end,
// for the records in the order they were chosen. With a cable: the header
// (each product name, cut at 35 characters and trimmed, centred over its
// half of the screen), the pins line, a blank line, then the drawing and
// its note lines behind 21 blanks. Without one: the tables' message, then
// why no cable can be right.
std::vector<std::string> design_lines(const cable_plan& plan, const device_record& first,
                                      const device_record& second, const pin_numbering& numbering,
                                      design_for where);

// The printed page: for the left and then the right device, "Left:  " or
// "Right: " and its company, then its product, "Port: PORT   Code: CODE"
// ("none" for a device without a code) and each of its two notes that is
// not blank behind 7 blanks; a blank line; then the design's lines, all of
// them.
std::vector<std::string> cable_page(const cable_plan& plan, const device_record& first,
                                    const device_record& second, const pin_numbering& numbering);

// The loopback plug's page, in the record's code page: "Device: " and the
// company, then the product and "Port: PORT   Code: CODE" behind 7 blanks,
// a blank line, "loopback plug" behind 21 blanks, then the plug drawn as a
// cable is (each net's output on the left, the inputs it feeds on the
// right) in the end's numbers, and its notes ("Plug: RJ45 wired to
// EIA-561." first when the end is not DB25); for a device that cannot be
// looped, why not in their place.
std::vector<std::string> loopback_page(const device_record& record, const device_pins& device,
                                       const loopback_plug& plug, const end_numbering& end);

// Lines in the records' code page as the page that is printed: UTF-8, each
// line without its trailing blanks and ended by a line feed.
std::string page_text(const std::vector<std::string>& lines);

}  // namespace harnex
