// pty_harness: runs Harnex and a minimal curses program under a pseudo-
// terminal and measures start-up time, bytes written per key and peak memory.
//
//   pty_harness [startup|keys|memory|writes|all] --program HARNEX --floor MINIMAL
//               --data DIR [--runs N] [--sessions N] [--quiet MS] [--strace PATH]
//
// Every run starts the program in a fresh temporary folder holding a copy of
// the files of DIR (database.dat among them), on an 80 x 25 terminal with
// TERM=xterm-256color and LC_ALL=C.UTF-8. A terminal emulator (libvterm)
// takes the output: it gives the screen the program drew, answers the
// program's queries and encodes the keys as that terminal sends them.
// "Quiet" is the time without output after which a screen counts as drawn.
// "writes" runs the session of "keys" under strace and counts the program's
// write calls to the terminal for each key.
// Results are Markdown tables on standard output.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int rows = 25;
constexpr int columns = 80;

double milliseconds_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string utf8(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// ---- The screen as the terminal shows it

struct colour {
    enum kind_type { standard, indexed, rgb } kind = standard;
    int value = 0;  // palette index, or 0xRRGGBB
    bool operator==(const colour&) const = default;
};

struct look {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool strike = false;
    colour foreground;
    colour background;
    bool operator==(const look&) const = default;
};

struct screen_cell {
    std::string text = " ";  // UTF-8
    look pen;
    bool operator==(const screen_cell&) const = default;
    bool is_plain_blank() const { return text == " " && pen == look{}; }
};

struct screen {
    std::vector<screen_cell> cells = std::vector<screen_cell>(rows * columns);
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;

    const screen_cell& at(int row, int column) const { return cells[row * columns + column]; }
    std::string row_text(int row) const {
        std::string text;
        for (int column = 0; column < columns; ++column) text += at(row, column).text;
        return text;
    }
    bool shows(std::string_view wanted) const {
        for (int row = 0; row < rows; ++row)
            if (row_text(row).find(wanted) != std::string::npos) return true;
        return false;
    }
    std::string dump() const {
        std::string text;
        for (int row = 0; row < rows; ++row) text += "  |" + row_text(row) + "|\n";
        return text;
    }
};

colour colour_of(const VTermColor& value, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&value) : VTERM_COLOR_IS_DEFAULT_BG(&value)) return {};
    if (VTERM_COLOR_IS_INDEXED(&value)) return {colour::indexed, value.indexed.idx};
    return {colour::rgb, (value.rgb.red << 16) | (value.rgb.green << 8) | value.rgb.blue};
}

// libvterm fed with the program's output. Its replies and the keys it
// encodes go to the pseudo-terminal's master side.
class terminal_model {
public:
    explicit terminal_model(int master) : master_(master), vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, on_output, this);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = on_property;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~terminal_model() { vterm_free(vt_); }
    terminal_model(const terminal_model&) = delete;
    terminal_model& operator=(const terminal_model&) = delete;

    void feed(const char* bytes, std::size_t length) {
        vterm_input_write(vt_, bytes, length);
        vterm_screen_flush_damage(screen_);
    }
    void press(VTermKey key) { vterm_keyboard_key(vt_, key, VTERM_MOD_NONE); }
    void type(std::string_view text) {
        for (unsigned char byte : text) vterm_keyboard_unichar(vt_, byte, VTERM_MOD_NONE);
    }

    screen snapshot() const {
        screen shown;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                screen_cell& out = shown.cells[row * columns + column];
                if (cell.chars[0] != 0 && cell.chars[0] != 0xFFFFFFFF) {
                    out.text.clear();
                    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
                        out.text += utf8(cell.chars[i]);
                }
                out.pen.bold = cell.attrs.bold;
                out.pen.italic = cell.attrs.italic;
                out.pen.underline = cell.attrs.underline != 0;
                out.pen.blink = cell.attrs.blink;
                out.pen.reverse = cell.attrs.reverse;
                out.pen.strike = cell.attrs.strike;
                out.pen.foreground = colour_of(cell.fg, true);
                out.pen.background = colour_of(cell.bg, false);
            }
        }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
        shown.cursor_row = cursor.row;
        shown.cursor_column = cursor.col;
        shown.cursor_visible = cursor_visible_;
        return shown;
    }

private:
    static void on_output(const char* bytes, std::size_t length, void* user) {
        int master = static_cast<terminal_model*>(user)->master_;
        while (length > 0) {
            ssize_t n = ::write(master, bytes, length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bytes += n;
            length -= static_cast<std::size_t>(n);
        }
    }
    static int on_property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) static_cast<terminal_model*>(user)->cursor_visible_ = value->boolean;
        return 1;
    }

    int master_;
    VTerm* vt_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
};

// ---- The least bytes a terminal needs to go from one screen to another
//
// An xterm-like terminal is given the changed cells as UTF-8, and the
// cheapest of these controls: cursor position (CUP), moves along a row or a
// column (CR, LF, CUF, CUB, CUD, CUU, HPA, VPA), all in their shortest form;
// rewriting unchanged cells in between when that is shorter; SGR (reset and set, or single attributes on and off); repeat of
// the last character (REP); erase to the end of the line (EL) and erase of
// the whole screen (ED 2); cursor shown or hidden. The pen is assumed to be
// plain before the first change. Rows are drawn top to bottom; within a row
// the choices are made left to right, the cheapest first.

int digits(int n) { return static_cast<int>(std::to_string(n).size()); }

// ESC [ n X, with n left out when it is 1.
int counted_bytes(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

int position_bytes(int row, int column) {
    if (row == 0 && column == 0) return 3;
    if (column == 0) return 3 + digits(row + 1);
    return 4 + digits(row + 1) + digits(column + 1);
}

struct pen_state {
    int row = 0;
    int column = 0;
    bool wrap_pending = false;  // after the last column: the next character goes to the next row
    look pen;
};

// The cheapest of CUP, or a move down or up (LF, CUD, CUU, VPA) with one
// along the row (CR, CUF, CUB, HPA).
int move_bytes(const pen_state& at, int row, int column) {
    if (at.wrap_pending && row == at.row + 1 && column == 0) return 0;
    if (!at.wrap_pending && at.row == row && at.column == column) return 0;
    int vertical = 0;
    if (row != at.row) {
        int distance = std::abs(row - at.row);
        vertical = std::min(counted_bytes(distance), 3 + (row == 0 ? 0 : digits(row + 1)));
        if (row > at.row) vertical = std::min(vertical, distance);
    }
    // Any move ends a pending wrap; staying on its row and column still takes one.
    int horizontal = 0;
    if (column != at.column || (at.wrap_pending && row == at.row)) {
        int distance = std::abs(column - at.column);
        horizontal = std::min(3 + (column == 0 ? 0 : digits(column + 1)), column == 0 ? 1 : 1 + counted_bytes(column));
        if (distance > 0) horizontal = std::min(horizontal, counted_bytes(distance));
    }
    return std::min(position_bytes(row, column), vertical + horizontal);
}

std::string colour_code(const colour& value, bool foreground) {
    int base = foreground ? 30 : 40;
    switch (value.kind) {
        case colour::standard:
            return std::to_string(base + 9);
        case colour::indexed:
            if (value.value < 8) return std::to_string(base + value.value);
            if (value.value < 16) return std::to_string(base + 60 + value.value - 8);
            return std::to_string(base + 8) + ";5;" + std::to_string(value.value);
        case colour::rgb:
            return std::to_string(base + 8) + ";2;" + std::to_string(value.value >> 16) + ";" +
                   std::to_string((value.value >> 8) & 0xFF) + ";" + std::to_string(value.value & 0xFF);
    }
    return {};
}

int sgr_bytes(const std::vector<std::string>& codes) {
    int total = 3;  // ESC [ m
    for (const std::string& code : codes) total += static_cast<int>(code.size()) + 1;
    return codes.empty() ? total : total - 1;
}

int pen_bytes(const look& from, const look& to) {
    if (from == to) return 0;
    struct flag {
        bool look::*member;
        const char* on;
        const char* off;
    };
    constexpr flag flags[] = {{&look::bold, "1", "22"},     {&look::italic, "3", "23"},
                              {&look::underline, "4", "24"}, {&look::blink, "5", "25"},
                              {&look::reverse, "7", "27"},   {&look::strike, "9", "29"}};
    std::vector<std::string> reset;
    std::vector<std::string> single;
    for (const flag& f : flags) {
        if (to.*f.member) reset.emplace_back(f.on);
        if (to.*f.member != from.*f.member) single.emplace_back(to.*f.member ? f.on : f.off);
    }
    for (bool foreground : {true, false}) {
        const colour& wanted = foreground ? to.foreground : to.background;
        const colour& had = foreground ? from.foreground : from.background;
        if (wanted.kind != colour::standard) reset.push_back(colour_code(wanted, foreground));
        if (wanted != had) single.push_back(colour_code(wanted, foreground));
    }
    if (!reset.empty()) reset.insert(reset.begin(), "0");
    return std::min(sgr_bytes(reset), sgr_bytes(single));
}

// Writes columns [begin, end) of the row from the pen's place.
int write_bytes(const screen& after, int row, int begin, int end, pen_state& state) {
    int total = 0;
    for (int column = begin; column < end;) {
        const screen_cell& cell = after.at(row, column);
        int same = column + 1;
        while (same < end && after.at(row, same) == cell) ++same;
        int repeats = same - column - 1;
        int text = static_cast<int>(cell.text.size());
        total += pen_bytes(state.pen, cell.pen) + text;
        if (repeats > 0) total += std::min(repeats * text, counted_bytes(repeats));
        state.pen = cell.pen;
        column = same;
    }
    state.row = row;
    state.wrap_pending = end == columns;
    state.column = state.wrap_pending ? columns - 1 : end;
    return total;
}

// The changed cells of the row, in runs, the columns from `limit` on left out.
int draw_runs(const screen& before, const screen& after, int row, int limit, pen_state& state) {
    int total = 0;
    for (int column = 0; column < limit;) {
        if (before.at(row, column) == after.at(row, column)) {
            ++column;
            continue;
        }
        int end = column;
        while (end < limit && before.at(row, end) != after.at(row, end)) ++end;
        int move = move_bytes(state, row, column);
        pen_state bridged = state;
        bool can_bridge = !state.wrap_pending && state.row == row && state.column < column;
        int bridge = can_bridge ? write_bytes(after, row, state.column, column, bridged) : move + 1;
        if (bridge < move) {
            total += bridge;
            state = bridged;
        } else {
            total += move;
            state.row = row;
            state.column = column;
            state.wrap_pending = false;
        }
        total += write_bytes(after, row, column, end, state);
        column = end;
    }
    return total;
}

int row_bytes(const screen& before, const screen& after, int row, pen_state& state) {
    pen_state plain = state;
    int best = draw_runs(before, after, row, columns, plain);
    pen_state best_state = plain;

    // Or: the changes before the row's blank tail, then EL.
    int tail = columns;
    while (tail > 0 && after.at(row, tail - 1).is_plain_blank()) --tail;
    int first_changed = tail;
    while (first_changed < columns && before.at(row, first_changed) == after.at(row, first_changed)) ++first_changed;
    if (first_changed < columns) {
        pen_state erased = state;
        int cost = draw_runs(before, after, row, tail, erased);
        bool in_tail = !erased.wrap_pending && erased.row == row && erased.column >= tail &&
                       erased.column <= first_changed;
        int column = in_tail ? erased.column : first_changed;
        cost += move_bytes(erased, row, column) + pen_bytes(erased.pen, look{}) + 3;
        erased = pen_state{row, column, false, look{}};
        if (cost < best) {
            best = cost;
            best_state = erased;
        }
    }
    state = best_state;
    return best;
}

int least_bytes(const screen& before, const screen& after) {
    auto draw = [&](const screen& from, int cost) {
        pen_state state{before.cursor_row, before.cursor_column, false, look{}};
        for (int row = 0; row < rows; ++row) cost += row_bytes(from, after, row, state);
        if (after.cursor_visible) cost += move_bytes(state, after.cursor_row, after.cursor_column);
        return cost;
    };
    int in_place = draw(before, 0);
    int after_clearing = draw(screen{}, 4);  // ESC [ 2 J
    int cursor_shown = before.cursor_visible != after.cursor_visible ? 6 : 0;  // ESC [ ? 25 h / l
    return std::min(in_place, after_clearing) + cursor_shown;
}

// ---- A program under a pseudo-terminal

// A fresh folder under the temporary directory holding a copy of the data
// files; removed with everything in it.
class work_folder {
public:
    explicit work_folder(const fs::path& data) {
        std::string name = (fs::temp_directory_path() / "harnex-bench.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path_ = name;
        for (const fs::directory_entry& entry : fs::directory_iterator(data))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
    ~work_folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    work_folder(const work_folder&) = delete;
    work_folder& operator=(const work_folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct child_process {
    pid_t pid;
    int master;
    clock_type::time_point started;
};

// forkpty with the window size set on the new terminal (TIOCSWINSZ) before
// the program starts.
child_process start_child(const std::vector<std::string>& command, const fs::path& folder) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    int master = -1;
    clock_type::time_point started = clock_type::now();
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        ::unsetenv("LINES");
        ::unsetenv("COLUMNS");
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> arguments;
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    return {pid, master, started};
}

class pty_session {
public:
    pty_session(const std::string& program, const fs::path& folder)
        : pty_session(std::vector<std::string>{program}, folder) {}
    pty_session(const std::vector<std::string>& command, const fs::path& folder)
        : child_(start_child(command, folder)), model_(child_.master) {}
    ~pty_session() {
        if (child_.pid > 0) {
            ::kill(child_.pid, SIGKILL);
            ::waitpid(child_.pid, nullptr, 0);
        }
        ::close(child_.master);
    }
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    // Reads the output until none has come for quiet_ms, the program has
    // closed the terminal or limit_ms have passed; returns the bytes read.
    std::size_t settle(int quiet_ms, int limit_ms = 10'000) {
        std::size_t before = bytes_;
        clock_type::time_point start = clock_type::now();
        clock_type::time_point last = start;
        while (!closed_) {
            clock_type::time_point now = clock_type::now();
            double quiet_left = quiet_ms - milliseconds_between(last, now);
            if (quiet_left <= 0 || milliseconds_between(start, now) > limit_ms) break;
            if (read_some(static_cast<int>(quiet_left) + 1)) last = last_output_;
        }
        return bytes_ - before;
    }

    // Reads until the screen shows the text, then until quiet.
    void wait_for(std::string_view text, int quiet_ms, int limit_ms = 10'000) {
        clock_type::time_point start = clock_type::now();
        while (!model_.snapshot().shows(text)) {
            if (closed_ || milliseconds_between(start, clock_type::now()) > limit_ms)
                throw std::runtime_error("the screen never showed \"" + std::string(text) + "\":\n" +
                                         model_.snapshot().dump());
            read_some(50);
        }
        settle(quiet_ms);
    }

    void press(VTermKey key) { model_.press(key); }
    void type(std::string_view text) { model_.type(text); }
    screen snapshot() const { return model_.snapshot(); }
    double milliseconds_to_last_output() const { return milliseconds_between(child_.started, last_output_); }

    struct ending {
        int status;
        long peak_kib;
    };
    // Ends the program with SIGTERM when asked to, reads what it writes
    // until it closes the terminal, and reaps it.
    ending finish(bool terminate) {
        if (terminate) ::kill(child_.pid, SIGTERM);
        int status = 0;
        rusage usage{};
        clock_type::time_point start = clock_type::now();
        for (;;) {
            pid_t done = ::wait4(child_.pid, &status, WNOHANG, &usage);
            if (done == child_.pid) break;
            if (milliseconds_between(start, clock_type::now()) > 5'000) ::kill(child_.pid, SIGKILL);
            if (!closed_)
                read_some(20);
            else
                ::usleep(2'000);
        }
        child_.pid = -1;
        return {status, usage.ru_maxrss};
    }

private:
    // Waits up to timeout_ms for output and feeds it to the model; true when
    // some came.
    bool read_some(int timeout_ms) {
        pollfd watched{child_.master, POLLIN, 0};
        int ready = ::poll(&watched, 1, timeout_ms);
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t got = ::read(child_.master, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) return false;
            closed_ = true;  // EIO: the program's side of the terminal is closed
            return false;
        }
        last_output_ = clock_type::now();
        bytes_ += static_cast<std::size_t>(got);
        model_.feed(buffer, static_cast<std::size_t>(got));
        return true;
    }

    child_process child_;
    terminal_model model_;
    std::size_t bytes_ = 0;
    bool closed_ = false;
    clock_type::time_point last_output_ = child_.started;
};

// ---- The measurements

struct options {
    std::string what = "all";
    std::string program;
    std::string floor;
    fs::path data;
    int runs = 20;
    int sessions = 5;
    int quiet_ms = 200;
    std::string strace = "/usr/bin/strace";
};

constexpr std::string_view program_title = "Cable Designer";
constexpr std::string_view floor_title = "minimal frame ready";

struct spread {
    double median;
    double least;
    double most;
};

spread spread_of(const std::vector<double>& values) {
    return {median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

// One start-up of the program in a fresh working folder: the time to the
// last byte of its first complete frame.
double startup_once(const options& opts, const std::string& program, std::string_view title) {
    work_folder folder(opts.data);
    pty_session session(program, folder.path());
    session.wait_for(title, opts.quiet_ms);
    const double ms = session.milliseconds_to_last_output();
    session.finish(true);
    return ms;
}

// Harnex and the floor started in pairs, the floor first in one pair and
// Harnex first in the next, and the ratio taken pair by pair.
void measure_startup(const options& opts) {
    std::vector<double> harnex_ms, floor_ms, ratios;
    for (int run = 0; run < opts.runs; ++run) {
        double harnex = 0, floor = 0;
        for (const bool floor_now : {run % 2 == 0, run % 2 != 0}) {
            if (floor_now)
                floor = startup_once(opts, opts.floor, floor_title);
            else
                harnex = startup_once(opts, opts.program, program_title);
        }
        harnex_ms.push_back(harnex);
        floor_ms.push_back(floor);
        ratios.push_back(harnex / floor);
    }
    const spread harnex = spread_of(harnex_ms), floor = spread_of(floor_ms), ratio = spread_of(ratios);
    std::printf("\n### Start-up to the first complete frame\n\n");
    std::printf("Median of %d pairs, taken in alternating order (least and most in brackets); the\n"
                "frame is complete at the last byte before %d ms of quiet.\n\n",
                opts.runs, opts.quiet_ms);
    std::printf("| measure | harnex | minimal ncurses | ratio |\n|---|---|---|---|\n");
    std::printf("| start-up to first frame | %.1f ms (%.1f-%.1f) | %.1f ms (%.1f-%.1f) | %.2f (%.2f-%.2f) |\n",
                harnex.median, harnex.least, harnex.most, floor.median, floor.least, floor.most, ratio.median,
                ratio.least, ratio.most);
}

struct key_step {
    const char* label;
    std::function<void(pty_session&)> send;
    bool measured;
    std::string_view wait_text;  // shown once the step is done; empty: no check
};

struct key_figure {
    const char* label;
    int cells_changed;
    std::vector<double> written;
    std::vector<double> least;
    std::vector<double> writes;  // write calls to the terminal, when traced
};

// The program's write calls to the terminal so far, in strace's log.
int terminal_writes(const fs::path& log) {
    std::ifstream in(log);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("write(1,") || line.starts_with("writev(1,") || line.starts_with("pwrite64(1,"))
            ++count;
    return count;
}

int cells_changed(const screen& before, const screen& after) {
    int changed = 0;
    for (std::size_t i = 0; i < before.cells.size(); ++i) changed += before.cells[i] != after.cells[i];
    return changed;
}

// One whole session: start-up, the picker, help, the entry form, exit. The
// measured keys' bytes are added to the figures; returns the peak memory.
// Traced, the program runs under strace and the figures get the count of
// its writes to the terminal instead (the peak memory is then strace's).
long harnex_session(const options& opts, std::vector<key_figure>& figures, bool traced) {
    auto key = [](VTermKey k) { return [k](pty_session& s) { s.press(k); }; };
    auto text = [](const char* t) { return [t](pty_session& s) { s.type(t); }; };
    const key_step steps[] = {
        {"title screen", text(" "), false, {}},
        {"blurb", text(" "), false, "Main Menu"},
        {"main menu: move the bar (Down)", key(VTERM_KEY_DOWN), true, {}},
        {"open the device picker (1)", text("1"), true, "Please select the device"},
        {"picker: move the bar (Down)", key(VTERM_KEY_DOWN), true, {}},
        {"picker: next page (PgDn)", key(VTERM_KEY_PAGEDOWN), true, {}},
        {"picker: open help (F1)", key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))), true, "HELP"},
        {"help: close (Space)", text(" "), true, "Please select the device"},
        {"picker: cancel (Esc)", key(VTERM_KEY_ESCAPE), true, "Main Menu"},
        {"open the entry form (2)", text("2"), false, "ADD A NEW DEVICE"},
        {"entry form: type a letter (A)", text("A"), true, {}},
        {"entry form: type another (b)", text("b"), true, {}},
        {"entry form: leave (Esc)", key(VTERM_KEY_ESCAPE), false, "Main Menu"},
        {"exit (Esc)", key(VTERM_KEY_ESCAPE), false, {}},
    };
    work_folder folder(opts.data);
    const fs::path log = folder.path() / ".writes.strace";
    std::vector<std::string> command = {opts.program};
    if (traced)
        command = {opts.strace, "-qq", "-o", log.string(), "-e", "trace=write,writev,pwrite64", "-e",
                   "signal=none", opts.program};
    pty_session session(command, folder.path());
    session.wait_for(program_title, opts.quiet_ms);
    std::size_t measured = 0;
    for (const key_step& step : steps) {
        screen before = session.snapshot();
        int writes_before = traced ? terminal_writes(log) : 0;
        step.send(session);
        std::size_t written = session.settle(opts.quiet_ms);
        if (!step.wait_text.empty()) session.wait_for(step.wait_text, opts.quiet_ms);
        if (!step.measured) continue;
        screen after = session.snapshot();
        int least = least_bytes(before, after);
        if (least == 0) throw std::runtime_error(std::string(step.label) + ": the screen did not change");
        if (figures.size() <= measured) figures.push_back({step.label, cells_changed(before, after), {}, {}, {}});
        if (traced)
            figures[measured].writes.push_back(terminal_writes(log) - writes_before);
        else
            figures[measured].written.push_back(static_cast<double>(written));
        figures[measured].least.push_back(least);
        ++measured;
    }
    pty_session::ending end = session.finish(false);
    if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0)
        throw std::runtime_error("harnex did not exit with status 0");
    return end.peak_kib;
}

long floor_session(const options& opts) {
    work_folder folder(opts.data);
    pty_session session(opts.floor, folder.path());
    session.wait_for(floor_title, opts.quiet_ms);
    session.type("q");
    return session.finish(false).peak_kib;
}

void measure_sessions(const options& opts, bool keys, bool memory) {
    std::vector<key_figure> figures;
    std::vector<double> harnex_peaks;
    std::vector<double> floor_peaks;
    for (int run = 0; run < opts.sessions; ++run) {
        harnex_peaks.push_back(static_cast<double>(harnex_session(opts, figures, false)));
        if (memory) floor_peaks.push_back(static_cast<double>(floor_session(opts)));
    }
    if (keys) {
        std::printf("\n### Bytes written to the terminal per key\n\n");
        std::printf("Median of %d sessions; bytes read until %d ms of quiet after the key, against the\n"
                    "least an xterm-like terminal needs for the cells that changed.\n\n",
                    opts.sessions, opts.quiet_ms);
        std::printf("| key | cells changed | bytes written | least bytes | ratio |\n|---|---|---|---|---|\n");
        for (const key_figure& figure : figures) {
            double written = median(figure.written);
            double least = median(figure.least);
            std::printf("| %s | %d | %.0f | %.0f | %.2f |\n", figure.label, figure.cells_changed, written, least,
                        written / least);
        }
    }
    if (memory) {
        std::printf("\n### Peak memory of a whole session\n\n");
        std::printf("Median of %d sessions (least and most in brackets): ru_maxrss from wait4. Harnex:\n"
                    "start-up, picker, help, entry form, exit; minimal ncurses: its one screen and a key.\n\n",
                    opts.sessions);
        std::printf("| measure | harnex | minimal ncurses | ratio |\n|---|---|---|---|\n");
        spread harnex = spread_of(harnex_peaks);
        spread floor = spread_of(floor_peaks);
        std::printf("| peak resident memory | %.0f KiB (%.0f-%.0f) | %.0f KiB (%.0f-%.0f) | %.2f |\n", harnex.median,
                    harnex.least, harnex.most, floor.median, floor.least, floor.most, harnex.median / floor.median);
    }
}

// The session of the key measurement under strace: the write calls that
// reach the terminal for each key, against the floor of one.
void measure_writes(const options& opts) {
    std::vector<key_figure> figures;
    for (int run = 0; run < opts.sessions; ++run) harnex_session(opts, figures, true);
    std::printf("\n### Write calls to the terminal per key\n\n");
    std::printf("Median of %d sessions under strace (least and most in brackets): write, writev and\n"
                "pwrite64 calls on the terminal until %d ms of quiet after the key, against one.\n\n",
                opts.sessions, opts.quiet_ms);
    std::printf("| key | cells changed | write calls | floor | ratio |\n|---|---|---|---|---|\n");
    for (const key_figure& figure : figures) {
        spread writes = spread_of(figure.writes);
        std::printf("| %s | %d | %.0f (%.0f-%.0f) | 1 | %.2f |\n", figure.label, figure.cells_changed, writes.median,
                    writes.least, writes.most, writes.median);
    }
}

[[noreturn]] void usage() {
    std::cerr << "usage: pty_harness [startup|keys|memory|writes|all] --program HARNEX --floor MINIMAL --data DIR\n"
                 "                   [--runs N] [--sessions N] [--quiet MS] [--strace PATH]\n";
    std::exit(2);
}

options parse(int argc, char** argv) {
    options opts;
    int i = 1;
    if (i < argc && argv[i][0] != '-') opts.what = argv[i++];
    for (; i + 1 < argc; i += 2) {
        std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--program")
            opts.program = fs::absolute(value).string();
        else if (name == "--floor")
            opts.floor = fs::absolute(value).string();
        else if (name == "--data")
            opts.data = value;
        else if (name == "--runs")
            opts.runs = std::atoi(value);
        else if (name == "--sessions")
            opts.sessions = std::atoi(value);
        else if (name == "--quiet")
            opts.quiet_ms = std::atoi(value);
        else if (name == "--strace")
            opts.strace = value;
        else
            usage();
    }
    bool known = opts.what == "startup" || opts.what == "keys" || opts.what == "memory" || opts.what == "writes" ||
                 opts.what == "all";
    if (i != argc || !known || opts.program.empty() || opts.floor.empty() || opts.data.empty() ||
        opts.runs < 1 || opts.sessions < 1 || opts.quiet_ms < 1)
        usage();
    if (!fs::exists(opts.data / "database.dat")) {
        std::cerr << "pty_harness: no database.dat in " << opts.data << "\n";
        std::exit(2);
    }
    return opts;
}

}  // namespace

int main(int argc, char** argv) {
    options opts = parse(argc, argv);
    try {
        if (opts.what == "startup" || opts.what == "all") measure_startup(opts);
        bool keys = opts.what == "keys" || opts.what == "all";
        bool memory = opts.what == "memory" || opts.what == "all";
        if (keys || memory) measure_sessions(opts, keys, memory);
        if (opts.what == "writes" || (opts.what == "all" && fs::exists(opts.strace))) measure_writes(opts);
    } catch (const std::exception& error) {
        std::cerr << "pty_harness: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
