// The cable design screen: two picks, then the cable the plan gives the
// pair, in the pin numbers of each end's connector, printed on request.
#include "screens/cable.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "domain/cable_page.h"
#include "domain/cable_plan.h"
#include "domain/pin_numbering.h"
#include "screens/picker.h"
#include "screens/shown_page.h"
#include "storage/database.h"
#include "text/help.h"

namespace harnex {
namespace {

// The numberings that 9 steps through: DB25 first, then a DE-9 left side,
// a DE-9 right side and both, for each side whose device can be a DE-9.
std::vector<pin_numbering> de9_numberings(const cable_plan& plan) {
    std::vector<pin_numbering> offered{pin_numbering{}};
    if (plan.cable.nets.empty()) return offered;
    const bool left = pin_lacking(plan.left, connector::de9) == 0;
    const bool right = pin_lacking(plan.right, connector::de9) == 0;
    if (left) offered.push_back({connector::de9, connector::db25});
    if (right) offered.push_back({connector::db25, connector::de9});
    if (left && right) offered.push_back({connector::de9, connector::de9});
    return offered;
}

// Whether a side can have a connector other than DB25: whatever fits an
// RJ45 fits a DE-9.
bool offers_connectors(const cable_plan& plan) { return de9_numberings(plan).size() > 1; }

struct design_screen {
    const device_record& first;
    const device_record& second;
    cable_plan plan;
    pin_numbering numbering{};  // the one shown
    std::string status;         // what the last print did, above the closing lines

    // 9: the next of its list, an RJ45 end counting as DB25. False when
    // the list offers nothing but DB25.
    bool step_de9() {
        const std::vector<pin_numbering> list = de9_numberings(plan);
        if (list.size() == 1) return false;
        auto is_de9 = [](const end_numbering& end) { return end.kind == connector::de9; };
        std::size_t at = 0;
        while (at < list.size() && (is_de9(list[at].left) != is_de9(numbering.left) ||
                                    is_de9(list[at].right) != is_de9(numbering.right)))
            ++at;
        numbering = list[(at + 1) % list.size()];
        return true;
    }

    // L or R: that end's next connector that its device can have. False
    // when it can have none but DB25.
    bool step_end(char side) {
        if (plan.cable.nets.empty()) return false;
        const device_pins& device = side == 'L' ? plan.left : plan.right;
        if (fitting_connectors(device).size() == 1) return false;
        end_numbering& end = side == 'L' ? numbering.left : numbering.right;
        end = end_for(next_fitting(device, end.kind), device);
        return true;
    }

    void draw(int window) const {
        win_putc(window, 12);
        for (const std::string& line :
             design_lines(plan, first, second, numbering, design_for::screen))
            write_page_line(window, line);
        write_page_line(window, status);
        win_puts(window, offers_connectors(plan) ? "Press P to print this cable design, 9 for "
                                                   "DE-9, L or R for an end's connector.\r\n"
                                                 : "Press P to print this cable design.\r\n");
        win_puts(
            window,
            "Press any other key to continue or press F1 for special notes on connections\r\n");
        win_puts(window, "involving modems to computers or synchronous connections.");
    }

    void print() { status = print_page(cable_page(plan, first, second, numbering)); }
};

}  // namespace

int show_cable_design(const device_record& first, const device_record& second, int window) {
    design_screen screen{first, second, plan_cable(first, second), {}, ""};
    screen.draw(window);
    for (;;) {
        const int key = con_read_key();
        const bool left = key == 'L' || key == 'l', right = key == 'R' || key == 'r';
        if (key == key_f1) {
            show_help(design_help.number);
        } else if (key == '9' || left || right) {
            const bool stepped = key == '9' ? screen.step_de9() : screen.step_end(left ? 'L' : 'R');
            if (!stepped) {
                con_bell();
                continue;
            }
            screen.status.clear();
            screen.draw(window);
        } else if (key == 'P' || key == 'p') {
            screen.print();
            screen.draw(window);
        } else {
            return key;
        }
    }
}

int design_cable() {
    db_refresh();
    win_putc(main_window, 12);
    win_puts(main_window, "Select the FIRST device to hook up:");
    const device_record* picked = pick_device();
    if (picked == nullptr) return 0;
    // Copied out at once: the next pick may refill the record cache.
    const device_record first = *picked;

    win_putc(main_window, 12);
    win_puts(main_window, "Select the SECOND device to hook up:");
    picked = pick_device();
    if (picked == nullptr) return 0;
    const device_record second = *picked;

    return show_cable_design(first, second, main_window);
}

}  // namespace harnex
