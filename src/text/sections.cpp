// Indexed text sections: the index is read entry by entry from its start for
// every lookup; the text file is positioned by one seek.
#include "text/sections.h"

#include <cstdio>
#include <cstring>

#include "console/windows.h"
#include "util/c_streams.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr int longest_key = 19;
constexpr int longest_base_name = 63;
constexpr int line_read_size = 83;  // bytes per read, line end counted

// One index entry as stored: length byte, key, offset (least significant
// byte first). False at the end of the index and on a damaged entry: a
// length of 0 or above 19, or an entry cut short.
bool read_entry(std::FILE* index, char (&key)[longest_key + 1], int& length,
                unsigned long& offset) {
    int n = std::fgetc(index);
    if (n <= 0 || n > longest_key) return false;
    if (std::fread(key, 1, static_cast<std::size_t>(n), index) != static_cast<std::size_t>(n))
        return false;
    key[n] = '\0';
    unsigned char bytes[4];
    if (std::fread(bytes, 1, sizeof bytes, index) != sizeof bytes) return false;
    offset = 0;
    for (int i = 3; i >= 0; --i) offset = offset << 8 | bytes[i];
    length = n;
    return true;
}

// Hands the lines from the text file's position on until the end marker:
// a line "." followed by the key. Other lines beginning with "." are skipped.
void hand_section(std::FILE* text, const char* key, int key_length, line_handler handler) {
    char line[line_read_size + 3];  // a piece, then "\r\n" and NUL in place of its end
    while (std::fgets(line, line_read_size + 1, text) != nullptr) {
        if (line[0] == '.') {
            if (std::strncmp(line + 1, key, static_cast<std::size_t>(key_length)) == 0) return;
            continue;
        }
        std::memcpy(line + std::strcspn(line, "\r\n"), "\r\n", 3);
        handler(line);
    }
}

}  // namespace

int show_section(const char* text_file_name, const char* key, line_handler handler) {
    char index_name[longest_base_name + 3];
    std::size_t base = std::strcspn(text_file_name, ".");
    if (base > longest_base_name) base = longest_base_name;
    std::memcpy(index_name, text_file_name, base);
    std::memcpy(index_name + base, ".x", 3);

    // A key longer than any index key can hold matches no entry.
    char wanted[longest_key + 1];
    std::size_t key_length = std::strlen(key);
    bool key_fits = key_length <= longest_key;
    if (!key_fits) key_length = longest_key;
    std::memcpy(wanted, key, key_length);
    wanted[key_length] = '\0';
    upcase_in_place(wanted);

    file_ptr index(std::fopen(index_name, "rb"));
    if (!index) {
        handler("Cannot find index file.  Please contact your vendor.\r\n");
        return 0;
    }
    file_ptr text(std::fopen(text_file_name, "rb"));
    if (!text) {
        index.reset();
        handler("Cannot find text file.  Please contact your vendor.\r\n");
        return 0;
    }

    char entry_key[longest_key + 1];
    int entry_length = 0;
    unsigned long offset = 0;
    while (key_fits && read_entry(index.get(), entry_key, entry_length, offset)) {
        if (static_cast<std::size_t>(entry_length) != key_length ||
            std::memcmp(entry_key, wanted, key_length) != 0)
            continue;
        // An offset at or past the end of the text gives an empty section.
        if (std::fseek(text.get(), static_cast<long>(offset), SEEK_SET) == 0)
            hand_section(text.get(), wanted, static_cast<int>(key_length), handler);
        return 1;
    }
    return 0;
}

void write_to_main_window(const char* line) { win_puts(main_window, line); }

}  // namespace harnex
