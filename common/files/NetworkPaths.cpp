/*
 * Translates between UNC paths and local paths by comparing them with the sources and mount points
 * of a mount table. Both directions bring a mount's source into one "//server/share" form first,
 * so SMB and NFS mounts are matched alike. Paths are compared as UTF-8 and returned as wide
 * strings, and nothing here contacts a server.
 */
#include "common/files/NetworkPaths.h"

#include <unistd.h>

#include <cwctype>

#include "platform/text/Utf.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::string AbsoluteUtf8(std::wstring_view path) {
  std::string text = platform::WideToUtf8(path);
  if (text.starts_with('/')) return text;
  char folder[4096];
  // Without a current folder the path stays relative, and so lies under no mount point.
  if (!::getcwd(folder, sizeof folder)) return text;
  return std::string(folder) + "/" + text;
}

// "//server/share" of an SMB source, "//server/export" of an NFS one.
std::optional<std::string> UncSource(const MountEntry& mount) {
  if (!IsNetworkFileSystem(mount.fileSystem)) return std::nullopt;
  std::string source = mount.source;
  // For nas:/export the colon is at 3, which gives "//nas" followed by "/export".
  if (const size_t colon = source.find(":/"); !source.starts_with("//") && colon != std::string::npos)
    source = "//" + source.substr(0, colon) + source.substr(colon + 1);
  while (source.size() > 2 && source.ends_with('/')) source.pop_back();
  // When only a subfolder of the file system is mounted, its path belongs to the UNC name:
  // //srv/data with root /sub is //srv/data/sub.
  if (mount.root != "/") source += mount.root;
  return source;
}

std::string WithSlashes(std::wstring_view path) {
  std::string text = platform::WideToUtf8(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(static_cast<unsigned char>(a[i]))) !=
        std::towlower(static_cast<wint_t>(static_cast<unsigned char>(b[i]))))
      return false;
  return true;
}

}  // namespace

// Both characters must be the same separator, so a path that begins with a slash and a backslash
// is not UNC.
bool IsUncPath(std::wstring_view path) { return path.size() >= 2 && path[0] == path[1] && IsSeparator(path[0]); }

// Steps over separators, server, separators and share in turn, and returns a view into the
// caller's text. For //srv/data/a/b that is //srv/data.
std::wstring_view ShareRoot(std::wstring_view uncPath) {
  size_t i = 0;
  const auto skip = [&](bool separators) {
    while (i < uncPath.size() && IsSeparator(uncPath[i]) == separators) ++i;
  };
  skip(true);
  skip(false);
  skip(true);
  skip(false);
  return uncPath.substr(0, i);
}

std::wstring ServerName(std::wstring_view uncPath) {
  if (uncPath.size() <= 2 || !IsUncPath(uncPath)) return {};
  size_t start = 0;
  while (start < uncPath.size() && IsSeparator(uncPath[start])) ++start;
  size_t end = start;
  while (end < uncPath.size() && !IsSeparator(uncPath[end])) ++end;
  return std::wstring(uncPath.substr(start, end - start));
}

std::wstring ServerPath(std::wstring_view uncPath) {
  const std::wstring server = ServerName(uncPath);
  if (server.empty()) return {};
  return std::wstring(2, uncPath[0]) + server;
}

BOOL IsRemoteDrivePath(std::wstring_view path, const MountTable& mounts) {
  const auto mount = mounts.MountOf(AbsoluteUtf8(path));
  return mount && IsNetworkFileSystem(mount->fileSystem) ? TRUE : FALSE;
}

std::wstring GetUncPath(std::wstring_view path, const MountTable& mounts) {
  const std::string absolute = AbsoluteUtf8(path);
  const auto mount = mounts.MountOf(absolute);
  if (!mount) return std::wstring(path);
  const auto source = UncSource(*mount);
  if (!source) return std::wstring(path);
  // A mount point of "/" is itself the leading slash, so one character is cut off there and the
  // slash is put back when joining.
  const std::string rest = mount->mountPoint == "/" ? absolute.substr(1) : absolute.substr(mount->mountPoint.size());
  return platform::Utf8ToWide(*source + (rest.empty() || rest.starts_with('/') ? rest : "/" + rest));
}

// The longest matching source wins, so a share's subfolder that is mounted separately goes through
// its own mount.
std::wstring LocalPathOfUnc(std::wstring_view uncPath, const MountTable& mounts) {
  if (!IsUncPath(uncPath)) return {};
  const std::string wanted = WithSlashes(uncPath);
  const MountEntry* best = nullptr;
  size_t bestLength = 0;
  for (const MountEntry& mount : mounts.Entries()) {
    const auto source = UncSource(mount);
    // Sources of equal length are not skipped, so the later entry in the table replaces the
    // earlier one.
    if (!source || source->size() < bestLength || wanted.size() < source->size()) continue;
    // Server and share names are not case-sensitive on SMB.
    if (!EqualIgnoringCase(std::string_view(wanted).substr(0, source->size()), *source)) continue;
    // The match must end at a component: a mount of //srv/data does not serve //srv/database.
    if (wanted.size() != source->size() && wanted[source->size()] != '/') continue;
    best = &mount;
    bestLength = source->size();
  }
  if (!best) return {};
  // With //srv/data at /mnt/d, //SRV/data/a.wav loses its first 10 characters and becomes
  // /mnt/d/a.wav; the case of the rest is kept.
  return platform::Utf8ToWide(best->mountPoint + wanted.substr(bestLength));
}
