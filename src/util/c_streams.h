// Streams of the C library that close when their owner goes.
#pragma once

#include <cstdio>
#include <memory>

namespace harnex {

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

}  // namespace harnex
