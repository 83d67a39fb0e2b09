// keyview: shows the key codes the console reads from this terminal, most
// recent first, numbered, with the key's name; below them the 256 glyphs of
// the character set and a row of attributes, to check how the terminal
// shows them. q, or Esc twice in a row, ends it.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/terminal.h"

namespace {

using namespace harnex;

// The screen areas must not overlap: the title is on row 0, history on rows 2 to 13, the glyph
// heading on row 14 and the glyphs on rows 15 to 22 (256 / 32 = 8 rows).
constexpr int first_history_row = 2;
constexpr int history_rows = 12;
constexpr int glyph_row = 15;

std::string key_name(int key) {
    // Indexed by key - key_home, so the order must match the key codes from key_home to key_f10,
    // with no gaps.
    static constexpr std::array<std::string_view, 20> extended = {
        "Home",      "End",      "PgUp",       "PgDn",      "Ctrl+Home", "Ctrl+End", "Ins",
        "Del",       "Ctrl+Right", "Ctrl+Left", "F1",       "F2",        "F3",       "F4",
        "F5",        "F6",       "F7",         "F8",        "F9",        "F10"};
    // Keys with names of their own come first; the range tests below would otherwise label control
    // codes such as Tab as Ctrl plus a character.
    switch (key) {
    case key_backspace: return "Backspace";
    case key_tab: return "Tab";
    case key_line_feed: return "Ctrl+J";
    case key_enter: return "Enter";
    case key_esc: return "Esc";
    case key_right: return "Right";
    case key_left: return "Left";
    case key_up: return "Up";
    case key_down: return "Down";
    case key_other: return "other";
    default: break;
    }
    if (key >= key_home && key <= key_f10) return std::string(extended[key - key_home]);
    // Code 1 gives '@' + 1, so "Ctrl+A".
    if (key < 32) return "Ctrl+" + std::string(1, static_cast<char>('@' + key));
    if (key < 127) return std::string("'") + static_cast<char>(key) + "'";
    return "byte";
}

void write_text(int row, int column, std::string_view text) {
    // The cast keeps characters above 127 from turning negative where char is signed.
    for (char c : text) con_write_cell(row, column++, static_cast<unsigned char>(c));
}

void draw_frame() {
    con_set_attribute(attr_reverse);
    std::string title = " Key codes: press keys to see them; q or Esc twice ends ";
    title.resize(screen_columns, ' ');
    write_text(0, 0, title);
    con_set_attribute(attr_normal);
    write_text(glyph_row - 1, 0, "Glyphs 0 to 255, 32 a row:");
    // Every second column stays free between glyphs: byte 33 lands on row 16, column 2.
    for (int byte = 0; byte < 256; ++byte)
        con_write_cell(glyph_row + byte / 32, 2 * (byte % 32), byte);
    constexpr std::array<std::pair<int, std::string_view>, 6> samples = {{
        {attr_normal, "normal"}, {attr_reverse, "reverse"}, {0x0F, "bright"},
        {0x87, "blink"}, {0x1E, "yellow on blue"}, {0x4F, "white on red"}}};
    int column = 0;
    for (auto [attribute, name] : samples) {
        con_set_attribute(attribute);
        write_text(screen_rows - 1, column, name);
        column += static_cast<int>(name.size()) + 2;
        con_set_attribute(attr_normal);
    }
}

void show_key(int count, int key) {
    // Moves the history down a row, dropping the oldest line. write_text covers only the new
    // text's length, so the top row must come out of the scroll blank.
    con_scroll_down(1, first_history_row, 0, first_history_row + history_rows - 1,
                    screen_columns - 1);
    char line[64];
    std::snprintf(line, sizeof line, "#%d %d %s", count, key, key_name(key).c_str());
    write_text(first_history_row, 0, line);
}

}  // namespace

int main() {
    console_backend& terminal = terminal_start();
    con_set_backend(&terminal);
    con_detect_mode();
    con_clear_screen();
    con_hide_cursor();
    draw_frame();
    // Zero is not Esc, so a first Esc cannot count as the second of a pair.
    int previous = 0;
    for (int count = 1;; ++count) {
        int key = con_read_key();
        show_key(count, key);
        if (key == 'q' || (key == key_esc && previous == key_esc)) break;
        // Any key in between breaks the pair: Esc, x, Esc goes on.
        previous = key;
    }
    con_clear_screen();
    con_show_cursor();
    terminal.shutdown();
    return 0;
}
