#pragma once
// The mounted file systems of this process, read from /proc/self/mountinfo.
// Linux has no drive letters: a mount point stands where a drive would, and
// a network drive is a mount of a network file system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MountEntry {
  std::string mountPoint;
  // The folder of the mounted file system that appears at the mount point.
  std::string root;
  std::string fileSystem;
  // "//server/share" for SMB, "server:/export" for NFS, the device otherwise.
  std::string source;
};

class MountTable {
 public:
  // Lines in the format of /proc/<pid>/mountinfo; malformed lines are skipped.
  static MountTable Parse(std::string_view mountInfo);
  // The current mounts; empty when they cannot be read. Read again only
  // once they changed.
  static MountTable Current();

  // The mount a path lies on: the last mounted of the longest mount points
  // that match the absolute path at a component boundary, case-sensitively.
  std::optional<MountEntry> MountOf(std::string_view absolutePath) const;
  const std::vector<MountEntry>& Entries() const { return entries_; }

 private:
  static MountTable Read();

  std::vector<MountEntry> entries_;
};

// cifs, smb3 and the NFS versions.
bool IsNetworkFileSystem(std::string_view fileSystem);
// Whether the root matches the path at a component boundary.
bool PathIsUnder(std::string_view path, std::string_view root);
