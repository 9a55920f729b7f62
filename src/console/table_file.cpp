#include "console/table_file.hpp"

#include <cstring>

namespace alloy {

bool TableFile::fail() {
  const platform::FileError& error = file_.error();
  const char* what = error.step == platform::FileError::Step::write ? "cannot write " : "cannot create ";
  error_ = what + name_ + ": " + std::strerror(error.number);
  return false;
}

}  // namespace alloy
