// Points at which a test acts in the middle of an operation: a text
// changed between its counting and its reading, no thread to be had, a
// kill after a given step of a change. They exist only in the tests'
// build (HARNEX_TEST_SEAMS); elsewhere HARNEX_SEAM is nothing at all.
#pragma once

#ifdef HARNEX_TEST_SEAMS

#include <atomic>
#include <functional>

namespace harnex::test_seams {

// Called once an import's text is counted, before it is read.
inline std::function<void()> after_import_counted;
// Called after each step of a replacement of the database's file: 1 its
// new file made, 2 written and flushed, 3 the old file given a temporary
// name, 4 the new file renamed over it, 5 the temporary name made the
// backup, 6 the folder flushed.
inline std::function<void(int step)> after_replacement_step;
// While set, run_at_once and the import's writer can start no thread.
inline std::atomic<bool> threads_refused{false};

}  // namespace harnex::test_seams

#define HARNEX_SEAM(name, ...)                                                         \
    do {                                                                               \
        if (::harnex::test_seams::name) ::harnex::test_seams::name(__VA_ARGS__);       \
    } while (false)

#else

#define HARNEX_SEAM(name, ...) \
    do {                       \
    } while (false)

#endif
