/*
 * Makes a uniquely named folder at construction and deletes it with its contents at destruction.
 */
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vyra-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports failures without throwing, as a destructor needs.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
