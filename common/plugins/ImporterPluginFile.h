#pragma once
// The checks a plug-in file (an importer, exporter or browser plug-in)
// passes before it is loaded: a regular file (no link, folder, FIFO or
// device), owned by the user or by root, writable by nobody else. The file is
// checked through a handle held open across the load, and the path must
// still name that very file once it is loaded.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

enum class PluginFileVerdict {
  Accepted,
  CannotOpen,
  NotRegularFile,
  NotOwnedByUserOrRoot,
  WritableByOthers,
  ReplacedWhileLoading,
};

// The files of folder whose extension is extension in any letter case,
// sorted by name so that every start loads them in the same order. Links are
// listed, for Check to refuse; folders are not. error tells whether the folder
// could be read to its end.
std::vector<std::filesystem::path> FindPluginFiles(const std::filesystem::path& folder, std::string_view extension,
                                                   std::error_code& error);

// The reason a refusal is logged with.
const wchar_t* PluginFileVerdictText(PluginFileVerdict verdict);

// The verdict on a file's status for a process running as user.
PluginFileVerdict CheckPluginFileStatus(const struct stat& status, uid_t user);

class ImporterPluginFile {
 public:
  ImporterPluginFile() = default;
  ImporterPluginFile(const ImporterPluginFile&) = delete;
  ImporterPluginFile& operator=(const ImporterPluginFile&) = delete;
  ~ImporterPluginFile();

  // Opens the file itself (a link is not followed) without reading it and
  // checks it for the effective user of the process.
  PluginFileVerdict Check(const std::filesystem::path& path);
  // After the load: Accepted while path still names the checked file.
  PluginFileVerdict StillNamedBy(const std::filesystem::path& path) const;

 private:
  int descriptor_ = -1;
  struct stat status_ {};
};
