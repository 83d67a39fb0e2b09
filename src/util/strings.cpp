// String helpers.
#include "util/strings.h"

#include <cstring>

namespace harnex {

char* upcase_in_place(char* text) {
    for (char* c = text; *c != '\0'; ++c) *c = upcase_char(*c);
    return text;
}

char* trim_blanks(char* text) {
    char* first = text;
    while (*first == ' ') ++first;
    char* end = first + std::strlen(first);
    while (end > first && end[-1] == ' ') --end;
    std::size_t length = static_cast<std::size_t>(end - first);
    // The ranges overlap when leading blanks were cut, so memcpy would not do; an all-blank text
    // has length 0 and becomes empty.
    std::memmove(text, first, length);
    text[length] = '\0';
    return text;
}

char* upcase_copy(char* destination, const char* source, int n) {
    char* out = destination;
    while (n != 0 && *source != '\0') {
        *out++ = upcase_char(*source++);
        --n;
    }
    // n is above 0 only when the source ended first; "abc" with n 3 gets no NUL.
    if (n != 0) *out = '\0';
    return destination;
}

}  // namespace harnex
