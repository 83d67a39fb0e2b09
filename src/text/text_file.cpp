// Plain text files written into a window.
#include "text/text_file.h"

#include <cstdio>
#include <cstring>

#include "console/windows.h"
#include "util/c_streams.h"

namespace harnex {
namespace {

// Text-mode read: a CR LF pair arrives as one line feed, as on a system
// whose text streams translate line ends.
int read_text_char(std::FILE* file) {
    int c = std::fgetc(file);
    if (c != '\r') return c;
    int next = std::fgetc(file);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file);
    return '\r';
}

// Reads at most size - 1 characters up to and including a line feed, as
// fgets does; false at the end of the file.
bool read_text_line(std::FILE* file, char* buffer, int size) {
    int length = 0;
    while (length < size - 1) {
        int c = read_text_char(file);
        if (c == EOF) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    return length > 0;
}

}  // namespace

int show_text_file(const char* file_name, int window, int column) {
    file_ptr file(std::fopen(file_name, "rb"));
    if (!file) {
        win_printf(window, "File %s is missing.  Please contact your vendor.\r\n", file_name);
        return 0;
    }
    char line[100 + 2];
    while (read_text_line(file.get(), line, 100)) {
        std::size_t end = std::strcspn(line, "\n\r");
        std::memcpy(line + end, "\r\n", 3);
        win_goto(window, win_cursor_row(window), column);
        win_puts(window, line);
    }
    return 1;
}

}  // namespace harnex
