#include "common/exporters/UserMediaFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/text/Utf.h"

namespace {

std::string ConfigFolder(const std::string& home) {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') return config;
  return home.empty() ? std::string() : home + "/.config";
}

// The quoted value of an assignment, with a leading "$HOME" replaced; empty for
// a value that is not an absolute path.
std::string FolderOfValue(std::string_view value, const std::string& home) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  std::string folder;
  if (value.starts_with("$HOME")) {
    if (home.empty()) return {};
    folder = home + std::string(value.substr(5));
  } else {
    folder = value;
  }
  if (folder.empty() || folder.front() != '/') return {};
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string homeBare = home;
  while (homeBare.size() > 1 && homeBare.back() == '/') homeBare.pop_back();
  return folder == homeBare ? std::string() : folder;
}

// The folder of the key ("XDG_VIDEOS_DIR").
std::wstring UserFolder(std::string_view key) {
  const char* homeVariable = std::getenv("HOME");
  const std::string home = homeVariable ? homeVariable : "";
  const std::string config = ConfigFolder(home);
  if (config.empty()) return {};
  std::ifstream file(config + "/user-dirs.dirs");
  const std::string prefix = std::string(key) + "=";
  std::string folder;
  // The last assignment counts, as when the shell reads the file.
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with(prefix)) folder = FolderOfValue(std::string_view(line).substr(prefix.size()), home);
  }
  return platform::Utf8ToWide(folder);
}

}  // namespace

std::wstring UserVideosFolder() { return UserFolder("XDG_VIDEOS_DIR"); }

std::wstring UserPicturesFolder() { return UserFolder("XDG_PICTURES_DIR"); }
