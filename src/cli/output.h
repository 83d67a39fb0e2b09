// The command line's output of records: lines built in buffers of their
// own (no iostream formatting), gathered into large blocks before they go
// to the stream.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "domain/record.h"

namespace harnex {

// Output gathered into blocks of exactly 64 KiB, each handed to the
// stream in one piece: a whole number of the C library's buffers, so that
// the block leaves in one write of its own rather than filling the
// buffer's rest first.
class block_output {
public:
    explicit block_output(std::ostream& out);
    ~block_output() { flush(); }
    block_output(const block_output&) = delete;
    block_output& operator=(const block_output&) = delete;

    std::string& text() { return text_; }
    // Hands the full blocks on, keeping the rest.
    void next() {
        if (text_.size() >= block_size) write_blocks();
    }
    // Hands on all of the text.
    void flush();

private:
    void write_blocks();

    static constexpr std::size_t block_size = std::size_t{1} << 16;
    std::ostream& out_;
    std::string text_;
};

void append_number(std::string& text, std::size_t number);

// The longest COMPANY<TAB>PRODUCT<TAB>PORT: each byte three of UTF-8 at most.
inline constexpr std::size_t longest_key_text =
    2 + 3 * (sizeof device_record::company + sizeof device_record::product + sizeof device_record::port);

// COMPANY<TAB>PRODUCT<TAB>PORT as UTF-8 at the pointer, which moves past it.
char* put_key_text(char* at, const device_record& record);
void append_key_text(std::string& text, const device_record& record);

// N<TAB>COMPANY<TAB>PRODUCT<TAB>PORT<TAB>CODE, as list prints a record.
void append_record_line(std::string& text, std::size_t number, const device_record& record);
void write_record_line(std::ostream& out, std::size_t number, const device_record& record);

}  // namespace harnex
