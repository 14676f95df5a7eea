#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

TemporaryFolder::TemporaryFolder() {
  // Names outside ASCII, so that every test also shows that paths keep their
  // characters on their way between wide text and the file system.
  std::string pattern = (std::filesystem::temp_directory_path() / "vyra-test-J\u00fcrgen-\u5c71\u7530-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
