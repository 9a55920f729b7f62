// The restart generator of the common-tangent solver: a linear congruential
// generator with one unsigned 32-bit state word, starting at 1.  A draw sets
// state = state * 214013 + 2531011 (mod 2^32) and returns bits 16..30, a value
// from 0 to 32767.  The first six draws are 41, 18467, 6334, 26500, 19169, 15724.
#pragma once

#include <cstdint>

namespace alloy {

class RestartRandom {
 public:
  int draw() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_ = 1;
};

// The one generator of the process.  It is never reseeded, so its sequence
// runs on from one solver call to the next.
RestartRandom& process_restart_random();

}  // namespace alloy
