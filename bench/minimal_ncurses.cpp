// minimal_ncurses: the floor for the whole-program benchmarks. It takes over
// the terminal as any curses program does, draws one full 80 x 25 screen (a
// frame, and a line of text on every row inside it) and waits for a key.
#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    if (initscr() == nullptr) return 1;
    raw();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    box(stdscr, 0, 0);
    for (int row = 1; row < 24; ++row) {
        char line[79];
        for (int column = 0; column < 78; ++column) line[column] = static_cast<char>('a' + (row + column) % 26);
        line[78] = '\0';
        mvaddstr(row, 1, line);
    }
    mvaddstr(12, 29, " minimal frame ready ");
    refresh();
    getch();
    endwin();
    return 0;
}
