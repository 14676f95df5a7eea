/*
 * Writes and inspects files for the settings tests, leaving XML parsing to the external xmllint
 * and turning failures into return values.
 */
#include "SettingsFiles.h"

#include <sys/stat.h>

#include <fstream>

#include "support/RunProgram.h"

void WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

unsigned FileMode(const std::filesystem::path& path) {
  struct stat status {};
  // lstat looks at a symbolic link itself, not its target. 0xFFFF cannot be a real mode, as the
  // mask below allows 0xFFF at most.
  if (lstat(path.c_str(), &status) != 0) return 0xFFFF;
  return status.st_mode & 07777;
}

bool XmllintAccepts(const std::filesystem::path& path) {
  return RunProgram({"xmllint", "--noout", path.string()}).exitCode == 0;
}

std::string XPathString(const std::filesystem::path& path, const std::string& expression) {
  ProgramResult result = RunProgram({"xmllint", "--xpath", "string(" + expression + ")", path.string()});
  if (result.exitCode != 0) return "<xmllint failed>";
  // Drops one newline at the end of the output.
  if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
  return result.output;
}

int XPathCount(const std::filesystem::path& path, const std::string& expression) {
  // -1 marks failure, since no count is negative.
  const ProgramResult result = RunProgram({"xmllint", "--xpath", "count(" + expression + ")", path.string()});
  return result.exitCode == 0 ? std::stoi(result.output) : -1;
}
