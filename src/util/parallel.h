// Work split into pieces done at once on several processor cores.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "util/test_seams.h"

namespace harnex {

// Runs job(0) to job(count - 1) at once: each but the first on a thread of
// its own, the first (and any for which no thread can be started) on this
// one; returns when all are done. A job must not throw.
template <typename job_type>
void run_at_once(std::size_t count, job_type&& job) {
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        threads.reserve(count);
#ifdef HARNEX_TEST_SEAMS
        if (test_seams::threads_refused)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
#endif
        for (; started < count; ++started) threads.emplace_back(job, started);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (count > 0) job(std::size_t{0});
    for (std::size_t i = started; i < count; ++i) job(i);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace harnex
