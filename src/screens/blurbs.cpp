// Product blurbs: the titles at the top of blurbs.txt, the blurb menu, and
// the blurbs themselves as indexed sections BLURB01 to BLURB10.
#include "screens/blurbs.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/memory.h"
#include "console/windows.h"
#include "console/widgets.h"
#include "text/sections.h"
#include "util/c_streams.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr int most_titles = 10;
constexpr int title_read_size = 39;  // bytes per read, line end counted
const char* const return_item = "ESC        Return to Main Menu";

// The titles loaded, the item the blurb menu highlights, and the generator
// that picks the random blurb.
struct blurb_state {
    int blurb_count = 0;
    int blurb_current = 1;
    // One menu text per title, then the return item behind the last.
    std::array<const char*, most_titles + 1> blurb_menu{};
    std::uint32_t random_state = 0;
};

blurb_state blurbs;

// Puts a text into the menu, giving back a copy that an earlier load made.
void set_menu_entry(int index, const char* text) {
    const char*& entry = blurbs.blurb_menu[static_cast<std::size_t>(index)];
    if (entry != return_item) std::free(const_cast<char*>(entry));
    entry = text;
}

}  // namespace

int load_blurbs() {
    file_ptr file(std::fopen("blurbs.txt", "rb"));
    if (!file) return 0;
    int count = 0;
    char title[title_read_size + 1];
    while (count < most_titles && std::fgets(title, sizeof title, file.get()) != nullptr &&
           std::strncmp(title, "..", 2) != 0) {
        title[std::strcspn(title, "\r\n")] = '\0';
        char menu_text[80];  // 12 characters before a title of at most 39
        std::snprintf(menu_text, sizeof menu_text, "F%-2d    %2d.  %s", count + 1, count + 1,
                      title);
        set_menu_entry(count, dup_string(menu_text));
        ++count;
    }
    set_menu_entry(count, return_item);
    blurbs.blurb_count = count;
    blurbs.blurb_current = 1;
    return count;
}

int show_blurbs(int random) {
    if (blurbs.blurb_count == 0) return 1;
    if (random != 0) {
        blurb_seed(con_clock_seed());
        show_blurb(blurb_next_random() % blurbs.blurb_count + 1);
        return 1;
    }
    win_putc(main_window, 12);
    win_goto(main_window, 0, 33);
    win_puts(main_window, "Product Blurbs");
    int item =
        menu_pick(blurbs.blurb_menu.data(), blurbs.blurb_count + 1, 25, 3, blurbs.blurb_current);
    if (item == -1) return 1;
    blurbs.blurb_current = item;
    if (item <= blurbs.blurb_count) show_blurb(item);
    return 1;
}

int show_blurb(int n) {
    win_putc(main_window, 12);
    char key[16];
    std::snprintf(key, sizeof key, "BLURB%02d", n);
    show_section("blurbs.txt", key, write_to_main_window);
    return con_read_key();
}

void blurbs_reset_state() {
    for (std::size_t i = 0; i < blurbs.blurb_menu.size(); ++i)
        set_menu_entry(static_cast<int>(i), nullptr);
    blurbs = blurb_state{};
}

void blurb_seed(std::uint16_t seed) { blurbs.random_state = seed; }

int blurb_next_random() {
    blurbs.random_state = blurbs.random_state * 214013u + 2531011u;
    return static_cast<int>((blurbs.random_state >> 16) & 0x7FFF);
}

}  // namespace harnex
