#include "replacement_file.hpp"

#include <cstring>

namespace alloy::tools {

std::string describe(const platform::FileError& error) {
  using Step = platform::FileError::Step;
  std::string text = error.step == Step::write ? "cannot write: " : "cannot open: ";
  if (error.step == Step::temporary) text += "no temporary file: ";
  return text + std::strerror(error.number);
}

}  // namespace alloy::tools
