/*
 * Lays out a planned cable or a loopback plug as lines of text, still in the records' code page.
 * The printed page puts a heading for each device above the same lines the design screen gets;
 * those lines hold a header and the drawing with its notes, or, when the plan has no nets,
 * messages in their place. On the screen the notes are fitted to the height the drawing leaves, so
 * the drawing is made once without notes to measure it and again with them. Conversion to UTF-8
 * comes last, as widths and centring are counted one byte to a column.
 */
#include "domain/cable_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "domain/hookup_drawing.h"
#include "util/cp437.h"
#include "util/wrap.h"

namespace harnex {
namespace {

constexpr std::size_t name_width = 35;

// A fixed-width field as the screen shows it: cut at a NUL, without its
// trailing blanks.
template <std::size_t width>
std::string shown_field(const char (&bytes)[width], std::size_t limit = width) {
    // strnlen stops at the field's width, so a field filled to its last byte needs no NUL.
    std::string text(bytes, strnlen(bytes, std::min(width, limit)));
    // For a field of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // erases the whole text.
    return text.erase(text.find_last_not_of(' ') + 1);
}

// The product name cut at 35 characters, trimmed and centred in a half of
// (35 - length) / 2 blanks before it.
std::string centred(const device_record& record) {
    // The cut comes before the leading blanks go, so those blanks count toward the 35 characters.
    std::string name = shown_field(record.product, name_width);
    const std::size_t start = name.find_first_not_of(' ');
    name.erase(0, start == std::string::npos ? name.size() : start);
    // A name of 4 characters gets (35 - 4) / 2 = 15 blanks. The cut above keeps the unsigned
    // subtraction from wrapping.
    return std::string((name_width - name.size()) / 2, ' ') + name;
}

std::string header_line(const device_record& left, const device_record& right) {
    std::string line = centred(left);
    // Padding the left half to 35 columns makes the right half start at the same column whatever
    // the left name's length; a centred name never exceeds 35, so nothing is cut here.
    line.resize(name_width, ' ');
    return line + centred(right);
}

// True for an empty text as well.
bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The label and the company, then the product and its port and code
// behind 7 blanks.
std::vector<std::string> device_heading(const char* label, const device_record& record) {
    const std::string code = shown_field(record.pin_config);
    const std::string indent(7, ' ');
    return {label + shown_field(record.company), indent + shown_field(record.product),
            indent + "Port: " + shown_field(record.port) + "   Code: " + (is_blank(code) ? "none" : code)};
}

// The heading, then each of the record's notes that is not blank.
std::vector<std::string> device_lines(const char* label, const device_record& record) {
    std::vector<std::string> lines = device_heading(label, record);
    for (const std::string& note : {shown_field(record.note1), shown_field(record.note2)})
        if (!is_blank(note)) lines.push_back(std::string(7, ' ') + note);
    return lines;
}

void add_wrapped(std::vector<std::string>& lines, std::string_view text) {
    for (std::string& line : wrap_words(text, diagram_width)) lines.push_back(std::move(line));
}

// The lines the notes may take under the drawing: all on the page; on the
// screen, what the drawing and the blank line above the notes leave.
std::size_t note_room(const cable_plan& plan, const pin_numbering& numbering, design_for where) {
    if (where == design_for::page) return SIZE_MAX;
    // Drawn without notes just to count its lines; the 1 is the blank line above the notes.
    const std::size_t taken = draw_diagram(plan.cable.nets, numbering, {}).size() + 1;
    // The test keeps the unsigned difference from wrapping to a huge room when the drawing alone
    // fills the height.
    return taken < diagram_height ? diagram_height - taken : 0;
}

// The notes that name each end that is not DB25, wrapped to the drawing.
std::vector<std::string> end_note_lines(const pin_numbering& numbering) {
    std::vector<std::string> lines;
    for (const char side : {'L', 'R'})
        for (std::string& line : wrap_words(end_note(side, numbering.of(side).kind), diagram_width))
            lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::vector<std::string> design_notes(const cable_plan& plan, const pin_numbering& numbering,
                                      std::size_t room) {
    if (plan.cable.nets.empty()) return {};
    std::vector<std::string> ends = end_note_lines(numbering);
    // The connector notes are counted first and the cable's notes get what is left: with room for
    // 10 lines and 2 connector lines, 8.
    std::vector<std::string> notes =
        cable_note_lines(plan, numbering, room > ends.size() ? room - ends.size() : 0);
    notes.insert(notes.end(), ends.begin(), ends.end());
    return notes;
}

std::vector<std::string> design_lines(const cable_plan& plan, const device_record& first,
                                      const device_record& second, const pin_numbering& numbering,
                                      design_for where) {
    std::vector<std::string> lines;
    if (plan.cable.nets.empty()) {
        for (const char* line : lookup_message(plan.lookup.outcome)) lines.emplace_back(line);
        lines.insert(lines.end(), plan.obstacles.begin(), plan.obstacles.end());
        return lines;
    }
    // The plan's sides may be the reverse of the order chosen, so the records are matched to the
    // sides its nets use.
    const device_record& left = plan.swapped ? second : first;
    const device_record& right = plan.swapped ? first : second;
    lines = {header_line(left, right), pins_line(numbering), ""};
    const std::vector<std::string> notes =
        design_notes(plan, numbering, note_room(plan, numbering, where));
    for (const std::string& line : draw_diagram(plan.cable.nets, numbering, notes))
        lines.push_back(line.empty() ? line : std::string(drawing_indent, ' ') + line);
    return lines;
}

std::vector<std::string> cable_page(const cable_plan& plan, const device_record& first,
                                    const device_record& second, const pin_numbering& numbering) {
    // The swap is applied here for the headings only; design_lines takes the records in the chosen
    // order and swaps them itself.
    std::vector<std::string> page = device_lines("Left:  ", plan.swapped ? second : first);
    for (std::string& line : device_lines("Right: ", plan.swapped ? first : second))
        page.push_back(std::move(line));
    page.emplace_back();
    for (std::string& line : design_lines(plan, first, second, numbering, design_for::page))
        page.push_back(std::move(line));
    return page;
}

std::vector<std::string> loopback_page(const device_record& record, const device_pins& device,
                                       const loopback_plug& plug, const end_numbering& end) {
    std::vector<std::string> page = device_heading("Device: ", record);
    page.emplace_back();
    page.push_back(std::string(drawing_indent, ' ') + "loopback plug");
    // Each net's output on the left, the inputs it feeds on the right.
    std::vector<net> drawn;
    for (const net& wires : plug.nets) {
        // The drawing needs two sides, but a plug has one device: the first pin keeps its side and
        // the others are marked R. A net of pins 4, 5 and 8 puts 4 in one column and 5 and 8 in
        // the other. This relies on each net being non-empty with its output first.
        net pins{wires.front()};
        for (std::size_t i = 1; i < wires.size(); ++i) pins.push_back({'R', wires[i].pin});
        drawn.push_back(std::move(pins));
    }
    std::vector<std::string> notes;
    // When there are reasons against a plug, they stand alone, without the connector line.
    if (end.kind != connector::db25 && plug.reasons.empty())
        add_wrapped(notes, "Plug: " + std::string(connector_description(end.kind)) + ".");
    for (const std::string& note : plug.reasons.empty() ? plug_notes(device, plug, end) : plug.reasons)
        add_wrapped(notes, note);
    // Both columns are pins of the same connector, so both sides take the same numbering.
    for (const std::string& line : draw_diagram(drawn, pin_numbering{end, end}, notes))
        page.push_back(line.empty() ? line : std::string(drawing_indent, ' ') + line);
    return page;
}

std::string page_text(const std::vector<std::string>& lines) {
    std::string page;
    for (const std::string& line : lines) {
        const std::size_t end = line.find_last_not_of(' ');
        // A line of blanks gives npos and becomes empty, yet still gets its line feed, so the
        // spacing of the page is kept.
        append_cp437_as_utf8(page, std::string_view(line).substr(0, end == std::string::npos ? 0 : end + 1));
        page += '\n';
    }
    return page;
}

}  // namespace harnex
