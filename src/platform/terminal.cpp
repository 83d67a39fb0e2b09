// The terminal backend of the console on ncursesw. ncurses draws; the keys
// are read from the terminal directly and decoded by key_decoder, so that
// Esc, Alt and unknown sequences are decided here and not by the library.
#define NCURSES_WIDECHAR 1
#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "platform/spooler.h"
#include "platform/glyphs.h"
#include "platform/keys.h"
#include "platform/terminal_type.h"
#include "util/wrap.h"

namespace harnex {
namespace {

// What the signal handlers need, set up before the terminal is taken over.
volatile std::sig_atomic_t terminal_taken = 0;
volatile std::sig_atomic_t resize_pending = 0;
termios shell_modes;
char restore_bytes[256];
std::size_t restore_length = 0;
int wake_pipe[2] = {-1, -1};
struct sigaction previous_actions[NSIG];

// The signals by which the processor reports a faulting instruction.
constexpr std::array<int, 4> fault_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Puts the terminal back as the shell had it, with only async-signal-safe
// calls: the attribute reset, the visible cursor and the normal screen,
// then the saved modes.
void restore_from_signal() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    std::size_t written = 0;
    while (written < restore_length) {
        ssize_t n = ::write(STDOUT_FILENO, restore_bytes + written, restore_length - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
}

extern "C" void on_ending_signal(int number, siginfo_t* info, void*) {
    restore_from_signal();
    // Nothing of a print job outlives the program.
    stop_spooler_at_end();
    ::sigaction(number, &previous_actions[number], nullptr);
    // A fault the processor raised happens again on return and then goes to
    // the earlier handler (the default, or a sanitizer's report); a signal
    // that was sent is sent again.
    bool fault = info != nullptr && info->si_code > 0 &&
                 std::find(fault_signals.begin(), fault_signals.end(), number) != fault_signals.end();
    if (!fault) ::raise(number);
}

extern "C" void on_resize_signal(int) {
    int saved_errno = errno;
    resize_pending = 1;
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

void install_signal_handlers() {
    struct sigaction action {};
    // No second ending signal breaks into the restoring.
    action.sa_mask = ending_signal_set();
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO;
    auto install = [&](int number) {
        ::sigaction(number, nullptr, &previous_actions[number]);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous_actions[number].sa_handler != SIG_IGN) ::sigaction(number, &action, nullptr);
    };
    for (int number : ending_signals()) install(number);

    struct sigaction resize {};
    sigemptyset(&resize.sa_mask);
    resize.sa_handler = on_resize_signal;
    resize.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &resize, nullptr);
}

// Appends a terminfo string to the restore bytes without its padding
// ("$<5>"), which only slow terminals need.
void add_restore_string(const char* capability) {
    const char* text = tigetstr(capability);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (restore_length < sizeof restore_bytes) restore_bytes[restore_length++] = *p;
    }
}

// Writes all the bytes to the terminal, going on after a partial write, an
// interruption or a full output queue; a terminal that is gone takes no
// more (the next read of the keys finds it gone).
void write_to_terminal(const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(STDOUT_FILENO, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd writable{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

// Puts a file in memory in the place of curses' descriptor, so that what
// curses writes for a refresh, in however many writes, stays there until
// it is sent to the terminal in one. Returns the descriptor, or -1 (curses
// then goes on writing to the terminal) where no such file can be made.
int take_output_into_memory(int curses_descriptor) {
    int draft = ::memfd_create("harnex-screen", MFD_CLOEXEC);
    if (draft < 0) return -1;
    bool taken = ::dup3(draft, curses_descriptor, O_CLOEXEC) == curses_descriptor;
    ::close(draft);
    return taken ? curses_descriptor : -1;
}

// A terminal the program cannot run on: nothing of it was touched yet.
[[noreturn]] void fail_start(const std::string& message) {
    throw fatal_exit{1, message, true};
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How an attribute byte looks: curses attributes and colour pair.
struct cell_look {
    attr_t attributes;
    short pair;
};

class terminal_console final : public console_backend {
public:
    void start();

    int video_mode() override { return colour_ ? mode_colour_text : mode_monochrome; }
    void present(std::span<const cell, screen_cells> cells, int cursor_row, int cursor_column,
                 bool cursor_visible) override;
    int read_key() override { return next_key(-1); }
    int poll_key() override;
    int wait_key(int milliseconds) override { return next_key(std::max(milliseconds, 0)); }
    void bell() override {
        beep();
        send_draft();
    }
    std::uint16_t clock_seed() override;
    void shutdown() override;

private:
    int next_key(int milliseconds);
    void read_input(int timeout_ms);
    void handle_resize();
    bool too_small() const { return LINES < screen_rows || COLS < screen_columns; }
    bool notice_up() const {
        return too_small() && !(accepted_rows_ == LINES && accepted_columns_ == COLS);
    }
    void go_on_anyway() {
        accepted_rows_ = LINES;
        accepted_columns_ = COLS;
        show();
    }
    void show();
    void draw_notice();
    void paint();
    void put_cell(int row, int column, cell value);
    void set_cursor_shown(bool shown);
    void refresh();
    void send_draft();
    cell_look look_for(int attribute);
    short pair_for(int foreground, int background);

    bool started_ = false;
    bool active_ = false;
    bool unicode_ = false;
    bool colour_ = false;
    bool default_colours_ = false;
    key_decoder decoder_{{}, false};

    std::array<cell, screen_cells> cells_{};  // the screen memory last presented
    std::array<cell, screen_cells> shown_{};  // what the terminal shows of it
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    bool cursor_visible_ = false;
    int cursor_shown_ = -1;

    bool stale_ = true;  // the terminal shows something else: paint every cell
    bool notice_on_screen_ = false;
    int accepted_rows_ = 0;  // the too-small size the user chose to go on with
    int accepted_columns_ = 0;

    int draft_ = -1;  // curses' output, in memory; -1: curses writes to the terminal
    std::vector<char> outgoing_;

    std::array<cell_look, 256> looks_{};
    std::array<bool, 256> look_known_{};
    std::vector<short> pairs_ = std::vector<short>(16 * 9, 0);
    short next_pair_ = 1;
};

terminal_console the_terminal;

void terminal_console::start() {
    if (started_) return;
    started_ = true;
    if (!::isatty(STDIN_FILENO))
        fail_start("Standard input is not a terminal; this program reads its keys from one.\n");
    if (!::isatty(STDOUT_FILENO))
        fail_start("Standard output is not a terminal; this program shows its screen on one.\n");
    if (std::string problem = terminal_type_problem(); !problem.empty()) fail_start(problem + "\n");
    std::setlocale(LC_CTYPE, "");
    unicode_ = codeset_is_utf8(nl_langinfo(CODESET));
    ::tcgetattr(STDIN_FILENO, &shell_modes);
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) fail_start("Cannot set up the terminal.\n");
    // Before ncurses starts, so that it keeps its hands off these signals.
    install_signal_handlers();

    // curses writes to a descriptor of its own, which becomes the screen's
    // draft in memory once curses has read what it needs from the terminal.
    int curses_descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    FILE* curses_output = curses_descriptor >= 0 ? ::fdopen(curses_descriptor, "w") : nullptr;
    if (curses_output == nullptr) fail_start("Cannot set up the terminal.\n");
    if (newterm(nullptr, curses_output, stdin) == nullptr) {
        const char* type = std::getenv("TERM");
        fail_start(std::string("The terminal type \"") + (type != nullptr ? type : "") +
                   "\" is not known.\n");
    }
    raw();
    noecho();
    nonl();
    typeahead(-1);
    termios modes;
    ::tcgetattr(STDIN_FILENO, &modes);
    // Every byte as typed: no CR/LF translation, no flow control, no signals.
    modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK | INPCK);
    modes.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();

    colour_ = has_colors();
    if (colour_) {
        start_color();
        default_colours_ = use_default_colors() == OK;
    }
    decoder_ = key_decoder(terminal_key_bindings([](const char* name) -> const char* {
                               const char* text = tigetstr(name);
                               return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
                           }),
                           unicode_);

    // curses flushes its output at every cursor move until it has once
    // been left and resumed, a state meant for programs that use only its
    // low-level calls: an update would be dozens of writes. Left here,
    // before anything is drawn, it resumes at the first refresh and from
    // then on writes once per refresh, or more when its buffer fills.
    endwin();
    draft_ = take_output_into_memory(curses_descriptor);
    // Leaving gave the terminal its shell modes; curses cannot set modes
    // on the draft, so the program sets its own.
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);

    add_restore_string("sgr0");
    add_restore_string("cnorm");
    add_restore_string("rmcup");
    active_ = true;
    terminal_taken = 1;
    std::atexit([] { the_terminal.shutdown(); });
    cells_.fill(blank_cell);
    handle_resize();
}

void terminal_console::shutdown() {
    if (!active_) return;
    active_ = false;
    terminal_taken = 0;
    endwin();
    send_draft();
    // curses sets the shell's modes on its own descriptor, which is the
    // draft (when there is one): they are set here.
    ::tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
}

std::uint16_t terminal_console::clock_seed() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return static_cast<std::uint16_t>(local.tm_sec * 256 + now.tv_nsec / 10'000'000);
}

void terminal_console::present(std::span<const cell, screen_cells> cells, int cursor_row,
                               int cursor_column, bool cursor_visible) {
    std::copy(cells.begin(), cells.end(), cells_.begin());
    cursor_row_ = cursor_row;
    cursor_column_ = cursor_column;
    cursor_visible_ = cursor_visible;
    if (active_) show();
}

int terminal_console::poll_key() {
    if (!active_) return 0;
    if (resize_pending) handle_resize();
    read_input(0);
    int key = decoder_.next(now_ms());
    if (key != 0 && notice_up()) {
        if (key == key_enter) go_on_anyway();
        return 0;
    }
    return key;
}

// Waits for a key, at most the given time (-1: for ever). While the notice
// about a small terminal is up, keys go to it and the time does not run: it
// starts again once the program's screen is back.
int terminal_console::next_key(int milliseconds) {
    // After shutdown a key wait must not hang: Esc backs out of any screen.
    if (!active_) return milliseconds < 0 ? key_esc : 0;
    std::int64_t deadline = milliseconds < 0 ? -1 : now_ms() + milliseconds;
    for (;;) {
        if (resize_pending) handle_resize();
        std::int64_t now = now_ms();
        int key = decoder_.next(now);
        if (notice_up()) {
            if (key == key_enter) go_on_anyway();
            if (deadline >= 0) deadline = now + milliseconds;
            if (key == 0) read_input(static_cast<int>(decoder_.wait_ms(now)));
            continue;
        }
        if (key != 0) return key;
        std::int64_t timeout = decoder_.wait_ms(now);
        if (deadline >= 0) {
            if (now >= deadline) return 0;
            timeout = timeout < 0 ? deadline - now : std::min(timeout, deadline - now);
        }
        read_input(static_cast<int>(timeout));
    }
}

// Takes what the terminal has sent within the timeout (-1: waits until it
// sends something or the size changes). A terminal that is gone ends the
// program, as a hangup would.
void terminal_console::read_input(int timeout_ms) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (::poll(watched, 2, timeout_ms) <= 0) return;
    if (watched[1].revents & POLLIN) {
        char drained[64];
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
    }
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        unsigned char bytes[256];
        ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got > 0) {
            std::int64_t now = now_ms();
            for (ssize_t i = 0; i < got; ++i) decoder_.push(bytes[i], now);
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            throw fatal_exit{1, ""};
        }
    }
}

void terminal_console::handle_resize() {
    resize_pending = 0;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    if (!too_small()) accepted_rows_ = accepted_columns_ = 0;
    stale_ = true;
    notice_on_screen_ = false;
    show();
}

void terminal_console::show() {
    if (!notice_up())
        paint();
    else if (!notice_on_screen_)
        draw_notice();
}

// The notice that the terminal is too small, word-wrapped.
void terminal_console::draw_notice() {
    auto size = [](int columns, int rows) {
        return std::to_string(columns) + " columns and " + std::to_string(rows) + " rows";
    };
    const std::string paragraphs[] = {
        "The terminal has " + size(COLS, LINES) + ";",
        "this program needs " + size(screen_columns, screen_rows) + ".",
        "",
        "Make the window larger, or press Enter to go on with the " +
            size(std::min(COLS, screen_columns), std::min(LINES, screen_rows)) + " that fit.",
    };
    const std::size_t width = static_cast<std::size_t>(std::clamp(COLS, 1, 50));
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        const std::vector<std::string> wrapped = wrap_words(paragraph, width);
        if (wrapped.empty()) lines.emplace_back();  // a blank line between paragraphs
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    }
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    int left = std::max(0, (COLS - static_cast<int>(widest)) / 2);
    werase(stdscr);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i)
        mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS - left);
    set_cursor_shown(false);
    refresh();
    notice_on_screen_ = true;
    stale_ = true;
}

// Puts the changed cells on the terminal (all of them when it showed
// something else) and the cursor, in one refresh. A terminal smaller than
// the screen shows the rows and columns that fit.
void terminal_console::paint() {
    int rows = std::min(LINES, screen_rows);
    int columns = std::min(COLS, screen_columns);
    if (stale_) {
        werase(stdscr);
        clearok(stdscr, TRUE);
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            int index = row * screen_columns + column;
            if (stale_ || cells_[index] != shown_[index]) put_cell(row, column, cells_[index]);
        }
    }
    shown_ = cells_;
    stale_ = false;
    notice_on_screen_ = false;
    bool cursor = cursor_visible_ && cursor_row_ < rows && cursor_column_ < columns;
    set_cursor_shown(cursor);
    if (cursor) wmove(stdscr, cursor_row_, cursor_column_);
    refresh();
}

void terminal_console::put_cell(int row, int column, cell value) {
    auto byte = static_cast<unsigned char>(value & 0xFF);
    cell_look look = look_for(value >> 8);
    if (unicode_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(byte)), L'\0'};
        cchar_t shown;
        setcchar(&shown, text, look.attributes, look.pair, nullptr);
        mvwadd_wch(stdscr, row, column, &shown);
    } else {
        ascii_glyph glyph = cp437_to_ascii(byte);
        chtype shown = glyph.line_drawing ? NCURSES_ACS(glyph.character)
                                          : static_cast<unsigned char>(glyph.character);
        mvwaddch(stdscr, row, column, shown | look.attributes | COLOR_PAIR(look.pair));
    }
}

void terminal_console::set_cursor_shown(bool shown) {
    if (cursor_shown_ == static_cast<int>(shown)) return;
    curs_set(shown ? 1 : 0);
    cursor_shown_ = shown;
}

// Sends what curses has written into the draft since the last time, in
// one write (a terminal may take it in parts: the rest follows).
void terminal_console::send_draft() {
    if (draft_ < 0) return;
    off_t size = ::lseek(draft_, 0, SEEK_CUR);
    if (size <= 0) return;
    outgoing_.resize(static_cast<std::size_t>(size));
    ssize_t got = ::pread(draft_, outgoing_.data(), outgoing_.size(), 0);
    [[maybe_unused]] int emptied = ::ftruncate(draft_, 0);
    ::lseek(draft_, 0, SEEK_SET);
    if (got > 0) write_to_terminal(outgoing_.data(), static_cast<std::size_t>(got));
}

void terminal_console::refresh() {
    wrefresh(stdscr);
    send_draft();
}

// Attribute bits: foreground 0-2, intensity 3, background 4-6, blink 7.
// 7 (grey on black) is the terminal's normal text and 112 its reverse
// video; other colours use the terminal's colours, black background being
// the terminal's own. Without colours, as on a monochrome adapter: reverse
// for a light background, underline for blue, bold for intensity.
cell_look terminal_console::look_for(int attribute) {
    if (look_known_[attribute]) return looks_[attribute];
    int foreground = attribute & 7;
    bool bright = (attribute & 8) != 0;
    int background = (attribute >> 4) & 7;
    cell_look look{(attribute & 0x80) != 0 ? A_BLINK : A_NORMAL, 0};
    if (!colour_) {
        if (background == 7 && foreground == 0)
            look.attributes |= A_REVERSE;
        else if (foreground == 1)
            look.attributes |= A_UNDERLINE;
        if (bright) look.attributes |= A_BOLD;
    } else if (foreground == 7 && background == 0) {
        if (bright) look.attributes |= A_BOLD;
    } else if (foreground == 0 && background == 7) {
        look.attributes |= A_REVERSE;
        if (bright) look.attributes |= A_BOLD;
    } else {
        // PC colour order (blue before red) to curses colour numbers.
        constexpr std::array<int, 8> curses_colour = {COLOR_BLACK, COLOR_BLUE,  COLOR_GREEN,
                                                      COLOR_CYAN,  COLOR_RED,   COLOR_MAGENTA,
                                                      COLOR_YELLOW, COLOR_WHITE};
        int fg = curses_colour[foreground];
        if (bright && COLORS >= 16)
            fg += 8;
        else if (bright)
            look.attributes |= A_BOLD;
        int bg = background == 0 && default_colours_ ? -1 : curses_colour[background];
        look.pair = pair_for(fg, bg);
    }
    looks_[attribute] = look;
    look_known_[attribute] = true;
    return look;
}

// A colour pair for the colours, made on first use; the normal pair when
// the terminal has no more.
short terminal_console::pair_for(int foreground, int background) {
    short& pair = pairs_[foreground * 9 + background + 1];
    if (pair == 0 && next_pair_ < COLOR_PAIRS &&
        init_pair(next_pair_, static_cast<short>(foreground), static_cast<short>(background)) == OK)
        pair = next_pair_++;
    return pair;
}

}  // namespace

console_backend& terminal_start() {
    the_terminal.start();
    return the_terminal;
}

}  // namespace harnex
