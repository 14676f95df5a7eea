#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

TemporaryFolder::TemporaryFolder() {
  // Characters outside ASCII, so that every test also shows that paths keep
  // them on their way between wide text and the file system; short, since a
  // socket's path holds at most 107 bytes.
  std::string pattern = (std::filesystem::temp_directory_path() / "vyra-test-\u00fc\u5c71-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
