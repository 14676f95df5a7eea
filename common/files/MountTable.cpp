#include "common/files/MountTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// mountinfo writes space, tab, newline and backslash as three octal digits.
std::string Unescape(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        text.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    text.push_back(field[i]);
  }
  return text;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(' ', start);
    if (end != start) fields.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

// id parent major:minor root mount-point options [optional fields...] - type source super-options
std::optional<MountEntry> ParseLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < 10) return std::nullopt;
  size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 2 >= fields.size()) return std::nullopt;
  return MountEntry{Unescape(fields[4]), Unescape(fields[3]), Unescape(fields[separator + 1]),
                    Unescape(fields[separator + 2])};
}

constexpr const char* kMountInfo = "/proc/self/mountinfo";

}  // namespace

MountTable MountTable::Read() {
  std::ifstream file(kMountInfo);
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str());
}

MountTable MountTable::Parse(std::string_view mountInfo) {
  MountTable table;
  while (!mountInfo.empty()) {
    const size_t end = mountInfo.find('\n');
    if (auto entry = ParseLine(mountInfo.substr(0, end))) table.entries_.push_back(std::move(*entry));
    if (end == std::string_view::npos) break;
    mountInfo.remove_prefix(end + 1);
  }
  return table;
}

MountTable MountTable::Current() {
  // The kernel marks an open mountinfo file once the mounts change, so the
  // table is read again only then: reading it costs more than a share's
  // open. The file is opened before the first read, so a change during that
  // read marks it too.
  // An object, not a leaked pointer: the libraries that hold it are unloaded.
  struct Cache {
    std::mutex lock;
    int watch = ::open(kMountInfo, O_RDONLY | O_CLOEXEC);
    MountTable table = Read();
    Cache() = default;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    ~Cache() {
      if (watch >= 0) ::close(watch);
    }
  };
  static Cache cache;
  std::lock_guard<std::mutex> held(cache.lock);
  pollfd watch{.fd = cache.watch, .events = POLLPRI, .revents = 0};
  if (cache.watch < 0 || (::poll(&watch, 1, 0) != 0 && (watch.revents & (POLLPRI | POLLERR)) != 0))
    cache.table = Read();
  return cache.table;
}

std::optional<MountEntry> MountTable::MountOf(std::string_view absolutePath) const {
  const MountEntry* best = nullptr;
  for (const MountEntry& entry : entries_)
    if (PathIsUnder(absolutePath, entry.mountPoint) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
      best = &entry;
  if (!best) return std::nullopt;
  return *best;
}

bool IsNetworkFileSystem(std::string_view fileSystem) {
  return fileSystem == "cifs" || fileSystem == "smb3" || fileSystem == "nfs" || fileSystem == "nfs4";
}

bool PathIsUnder(std::string_view path, std::string_view root) {
  if (root == "/") return path.starts_with('/');
  if (!path.starts_with(root)) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}
