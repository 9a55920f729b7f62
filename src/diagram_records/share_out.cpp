#include "diagram_records/share_out.hpp"

#include <algorithm>
#include <vector>

// Built without threads (a browser build without shared memory, say), the
// work is done on this thread whatever `threads` asks.
#ifndef BINARY_ALLOY_DIAGRAM_THREADS
#define BINARY_ALLOY_DIAGRAM_THREADS 0
#endif
#if BINARY_ALLOY_DIAGRAM_THREADS
#include <thread>
#endif

namespace alloy {
namespace {

// No thread gets fewer than this many items.
constexpr std::size_t MIN_SLICE = 8;

}  // namespace

void share_out(std::size_t count, unsigned threads,
               const std::function<void(std::size_t begin, std::size_t end)>& work) {
#if BINARY_ALLOY_DIAGRAM_THREADS
  if (threads > 1 && count >= 2 * MIN_SLICE) {
    const std::size_t parts = std::min<std::size_t>(threads, count / MIN_SLICE);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < parts; ++t) {
      pool.emplace_back(work, count * t / parts, count * (t + 1) / parts);
    }
    work(0, count / parts);
    for (std::thread& th : pool) th.join();
    return;
  }
#else
  (void)threads;
#endif
  work(0, count);
}

}  // namespace alloy
