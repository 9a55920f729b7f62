// The one way the mappers share independent work out among threads.
#pragma once

#include <cstddef>
#include <functional>

namespace alloy {

// Calls work(begin, end) on consecutive slices covering 0 .. count, on up
// to `threads` threads (this one included) when the library is built with
// threads and count is large enough to be worth it, otherwise once on this
// thread.  Each slice must be independent of the others: the result then
// does not depend on the number of threads.
void share_out(std::size_t count, unsigned threads,
               const std::function<void(std::size_t begin, std::size_t end)>& work);

}  // namespace alloy
