#include "solver/restart_random.hpp"

namespace alloy {

RestartRandom& process_restart_random() {
  static RestartRandom generator;
  return generator;
}

}  // namespace alloy
