#include "platform/win/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace platform {

namespace {

// Folds one wchar_t at a time, so the result has the same length as the input; SubKeyNames counts
// on that. towlower follows the process's C locale, which decides how letters beyond ASCII fold.
std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower;
}

// Makes "CLSID" and "clsid" the same map entry. The spelling stored first stays, since assigning
// through operator[] replaces the value and not the key.
struct CaseInsensitiveLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return Lower(a) < Lower(b); }
};

using Values = std::map<std::wstring, std::wstring, CaseInsensitiveLess>;
using Hive = std::map<std::wstring, Values, CaseInsensitiveLess>;

const char* RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  return "HKEY_CLASSES_ROOT";
}

// The root's name is also the stem of the lock file's name, so changing it would leave existing
// stores unread.
std::filesystem::path HivePath(RegistryRoot root) { return RegistryFolder() / (std::string(RootName(root)) + ".reg"); }

// Joins the path's non-empty parts with single backslashes; nullopt for an
// empty path or one that a line of the file could not hold.
std::optional<std::wstring> NormalizeKeyPath(std::wstring_view path) {
  std::wstring normal;
  // The bound includes path.size() so that a trailing backslash yields one last empty part, which
  // is dropped. For example, "\A\\B\" becomes "A\B".
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    if (!part.empty()) {
      if (!normal.empty()) normal += L'\\';
      normal += part;
    }
    start = end + 1;
  }
  if (normal.empty() || normal.find_first_of(L"\r\n") != std::wstring::npos) return std::nullopt;
  return normal;
}

// Escapes backslash, quote and line feed, because ReadHive takes the file line by line and a raw
// line feed would split the value. Working on UTF-8 bytes is enough: bytes of multi-byte
// characters are 0x80 or above and never match these three.
std::string Quote(std::wstring_view text) {
  std::string quoted = "\"";
  for (char c : WideToUtf8(text)) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + '"';
}

// Reads a quoted text at the start of rest and moves rest past it.
std::optional<std::wstring> Unquote(std::string_view& rest) {
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return Utf8ToWide(text);
    }
    if (c == '\\' && i + 1 < rest.size()) {
      const char escaped = rest[++i];
      // Undoes Quote: backslash and n give a line feed, while any other escaped character stands
      // for itself. A stored \\n therefore reads back as a backslash followed by the letter n.
      text += escaped == 'n' ? '\n' : escaped;
    } else {
      text += c;
    }
  }
  // Without a closing quote the text is rejected and rest stays where it was.
  return std::nullopt;
}

// Lines that are neither a key nor a value are passed over.
Hive ReadHive(RegistryRoot root) {
  Hive hive;
  std::ifstream file(HivePath(root), std::ios::binary);
  Values* values = nullptr;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const auto key = NormalizeKeyPath(Utf8ToWide(std::string_view(line).substr(1, line.size() - 2)));
      // operator[] creates the entry even if no values follow, so empty keys survive a rewrite,
      // and a repeated heading adds to the same key. A heading with an unusable path sets null, so
      // its values are dropped instead of landing in the previous key. The pointer stays valid
      // because std::map does not move its nodes on insertion.
      values = key ? &hive[*key] : nullptr;
      continue;
    }
    if (!values) continue;
    std::string_view rest(line);
    std::optional<std::wstring> name;
    if (rest.starts_with("@")) {
      // The default value is held under the empty name; WriteHive turns it back into @.
      name = std::wstring();
      rest.remove_prefix(1);
    } else {
      name = Unquote(rest);
    }
    if (!name || !rest.starts_with("=")) continue;
    rest.remove_prefix(1);
    if (auto value = Unquote(rest)) (*values)[*name] = std::move(*value);
  }
  return hive;
}

[[nodiscard]] HRESULT LastError() { return HResultFromErrno(errno); }

[[nodiscard]] HRESULT WriteHive(RegistryRoot root, const Hive& hive) {
  std::ostringstream text;
  for (const auto& [key, values] : hive) {
    text << '[' << WideToUtf8(key) << "]\n";
    for (const auto& [name, value] : values) text << (name.empty() ? "@" : Quote(name)) << '=' << Quote(value) << '\n';
    text << '\n';
  }
  const std::string bytes = text.str();
  const auto path = HivePath(root);
  const auto temporary = std::filesystem::path(path).concat(".tmp");
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return LastError();
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const HRESULT hr = LastError();
      close(fd);
      return hr;
    }
    written += static_cast<size_t>(n);
  }
  const HRESULT synced = fsync(fd) == 0 ? S_OK : LastError();
  if (close(fd) != 0 && SUCCEEDED(synced)) return LastError();
  if (FAILED(synced)) return synced;
  if (rename(temporary.c_str(), path.c_str()) != 0) return LastError();
  return S_OK;
}

// Serialises the read-change-write cycles of all processes on one root.
class HiveWriteLock {
 public:
  explicit HiveWriteLock(RegistryRoot root) {
    std::error_code error;
    const auto folder = RegistryFolder();
    if (std::filesystem::create_directories(folder, error))
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    // The lock has its own file because WriteHive replaces the .reg file by rename: a lock on that
    // would stay with the old file while the next process locked the new one.
    const auto path = folder / (std::string(RootName(root)) + ".lock");
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      result_ = LastError();
      return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        result_ = LastError();
        return;
      }
    }
  }
  // Closing the descriptor also releases the flock.
  ~HiveWriteLock() {
    if (fd_ >= 0) close(fd_);
  }
  HiveWriteLock(const HiveWriteLock&) = delete;
  HiveWriteLock& operator=(const HiveWriteLock&) = delete;

  HRESULT Result() const { return result_; }

 private:
  int fd_ = -1;
  HRESULT result_ = S_OK;
};

// Runs change on the hive under the write lock and stores the hive when
// change succeeds.
template <typename Change>
[[nodiscard]] HRESULT ChangeHive(RegistryRoot root, Change change) {
  const HiveWriteLock lock(root);
  if (FAILED(lock.Result())) return lock.Result();
  Hive hive = ReadHive(root);
  const HRESULT hr = change(hive);
  if (FAILED(hr)) return hr;
  return WriteHive(root, hive);
}

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

}  // namespace

std::filesystem::path RegistryFolder() {
  // An empty variable counts as unset, here and for the two below.
  if (const char* folder = std::getenv("VYRA_REGISTRY_FOLDER"); folder && *folder) return folder;
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    config = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    config = std::filesystem::path(home) / ".config";
  else
    config = std::filesystem::temp_directory_path();
  return config / "Zarvo" / "Registry";
}

HRESULT RegistryKey::Create(RegistryRoot root, std::wstring_view path, RegistryKey& key) {
  const auto normal = NormalizeKeyPath(path);
  if (!normal) return E_INVALIDARG;
  const HRESULT hr = ChangeHive(root, [&](Hive& hive) {
    // Adds each parent before the key itself: "A\B\C" gives "A", then "A\B", and the line after
    // the loop "A\B\C". Keys that already exist keep their values.
    for (size_t end = normal->find(L'\\'); end != std::wstring::npos; end = normal->find(L'\\', end + 1))
      hive[normal->substr(0, end)];
    hive[*normal];
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // Assigned after success, so a failed call leaves the caller's key as it was.
  key.root_ = root;
  key.path_ = *normal;
  return S_OK;
}

HRESULT RegistryKey::Open(RegistryRoot root, std::wstring_view path, RegistryKey& key) {
  const auto normal = NormalizeKeyPath(path);
  if (!normal) return E_INVALIDARG;
  if (!ReadHive(root).contains(*normal)) return kNotFound;
  key.root_ = root;
  key.path_ = *normal;
  return S_OK;
}

HRESULT RegistryKey::SetString(std::wstring_view name, std::wstring_view value) const {
  // The path is empty until Create or Open has succeeded on this object.
  if (path_.empty()) return E_HANDLE;
  return ChangeHive(root_, [&](Hive& hive) {
    const auto key = hive.find(path_);
    // Another process may have deleted the key since it was opened; it is not created again here.
    if (key == hive.end()) return kNotFound;
    key->second[std::wstring(name)] = value;
    return S_OK;
  });
}

HRESULT RegistryKey::GetString(std::wstring_view name, std::wstring& value) const {
  if (path_.empty()) return E_HANDLE;
  const Hive hive = ReadHive(root_);
  const auto key = hive.find(path_);
  if (key == hive.end()) return kNotFound;
  const auto found = key->second.find(std::wstring(name));
  if (found == key->second.end()) return kNotFound;
  value = found->second;
  return S_OK;
}

HRESULT RegistryKey::SubKeyNames(std::vector<std::wstring>& names) const {
  if (path_.empty()) return E_HANDLE;
  const Hive hive = ReadHive(root_);
  if (!hive.contains(path_)) return kNotFound;
  // The closing backslash keeps a sibling such as "CLSID2" from counting as a child of "CLSID".
  const std::wstring below = Lower(path_) + L'\\';
  names.clear();
  for (const auto& [key, values] : hive) {
    if (!Lower(key).starts_with(below)) continue;
    const std::wstring name = key.substr(below.size());
    // A further backslash marks a deeper key. For "A", the entry "A\B" gives "B", while "A\B\C" is
    // left out.
    if (name.find(L'\\') == std::wstring::npos) names.push_back(name);
  }
  return S_OK;
}

HRESULT DeleteRegistryTree(RegistryRoot root, std::wstring_view path) {
  const auto normal = NormalizeKeyPath(path);
  if (!normal) return E_INVALIDARG;
  const std::wstring below = Lower(*normal) + L'\\';
  return ChangeHive(root, [&](Hive& hive) {
    const auto erased = std::erase_if(hive, [&](const auto& entry) {
      const std::wstring key = Lower(entry.first);
      // The first test matches the key itself, the second everything under it. When nothing
      // matches, kNotFound stops ChangeHive from rewriting the file.
      return key + L'\\' == below || key.starts_with(below);
    });
    return erased ? S_OK : kNotFound;
  });
}

}  // namespace platform
