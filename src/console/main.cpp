#include <cstdio>

#include "console/dialogue.hpp"

int main() {
  alloy::InputReader input(stdin);
  alloy::Console console{input, stdout, stderr};
  return alloy::run_program(console, alloy::process_restart_random());
}
