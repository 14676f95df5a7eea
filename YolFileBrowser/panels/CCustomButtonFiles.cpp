/*
 * Lists the ".cbx" files of a folder and judges whether a single path may be read. The search goes
 * by extension and file type alone, so CTargetPanel runs the trust check on each file it finds and
 * again on each picture path. That check resolves links on both sides before comparing, so a link
 * counts by where it leads.
 */
#include "YolFileBrowser/panels/CCustomButtonFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/plugins/ImporterPluginFile.h"

namespace {

bool HasButtonExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".cbx";
}

// Compares whole components: /opt/app2/x is not inside /opt/app, since app2 differs from app. The
// folder itself does not count, as no part is left over.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto part = path.begin();
  for (const auto& component : folder) {
    if (component.empty()) continue;
    if (part == path.end() || *part != component) return false;
    ++part;
  }
  return part != path.end();
}

}  // namespace

std::vector<std::filesystem::path> FindCustomButtonFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (HasButtonExtension(entry->path()) && entry->is_regular_file(error)) files.push_back(entry->path());
  }
  // Directory order is unspecified; sorting keeps button order and ids stable for the same files.
  std::sort(files.begin(), files.end());
  return files;
}

bool IsTrustedCustomButtonFile(const std::filesystem::path& path, const std::filesystem::path& programFolder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return false;
  const std::filesystem::path folder = std::filesystem::canonical(programFolder, error);
  if (error || !IsInside(real, folder)) return false;
  struct stat status {};
  if (stat(real.c_str(), &status) != 0) return false;
  return CheckPluginFileStatus(status, geteuid()) == PluginFileVerdict::Accepted;
}
