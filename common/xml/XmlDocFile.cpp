#include "common/xml/XmlDocFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/files/BoundedFileName.h"
#include "common/files/CNamedFileMutexLock.h"
#include "common/log/JovLog.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"
#include "platform/xml/XmlAttributeLimit.h"

namespace {

// Far more than any settings or exchange file holds; a larger file is
// refused before it is read into memory.
constexpr off_t kMaxFileSize = 32 * 1024 * 1024;

// 64 attributes on one start tag: far more than any element of these files
// carries (a root two, the smart-render sources three, the rest one or none).
constexpr std::size_t kMostAttributes = 64;

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return descriptor_; }
  int Release() { return std::exchange(descriptor_, -1); }
  // The result of close(2); the descriptor is gone either way.
  bool Close() { return close(Release()) == 0; }

 private:
  int descriptor_;
};

// The errno of a failed read, EFBIG when the file grew past the largest
// accepted size while it was read, or 0.
int ReadWhole(int descriptor, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > static_cast<std::size_t>(kMaxFileSize)) return EFBIG;
  }
}

std::filesystem::path FilePath(std::wstring_view path) { return platform::WideToUtf8(path); }

// The result of a file that is there but could not be read, never E_FAIL,
// which tells a missing or damaged file.
[[nodiscard]] HRESULT ReadFailure(int error) {
  const HRESULT hr = platform::HResultFromErrno(error);
  return hr == E_FAIL ? E_ACCESSDENIED : hr;
}

HRESULT LoadLocked(const CJovLog& log, tinyxml2::XMLDocument& document, std::wstring_view path) {
  const std::wstring wide(path);
  // Without blocking, so that a FIFO in the file's place cannot stall the caller.
  Descriptor descriptor(open(FilePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (descriptor.Get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      log.Error(L"xml file not exists : %s", wide.c_str());
      return E_FAIL;
    }
    log.Error(L"xml load failed. err : %d", static_cast<int>(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED));
    return ReadFailure(error);
  }
  struct stat status {};
  if (fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    log.Error(L"xml load failed. err : %d", static_cast<int>(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED));
    return E_ACCESSDENIED;
  }
  if (status.st_size > kMaxFileSize) {
    log.Error(L"xml load failed. err : %d", static_cast<int>(tinyxml2::XML_ERROR_FILE_READ_ERROR));
    return E_FAIL;
  }
  std::string bytes;
  if (const int error = ReadWhole(descriptor.Get(), bytes); error != 0) {
    log.Error(L"xml load failed. err : %d", static_cast<int>(tinyxml2::XML_ERROR_FILE_READ_ERROR));
    // Grown past the largest accepted size while read: too large, as above.
    return error == EFBIG ? E_FAIL : ReadFailure(error);
  }
  // The parser compares each attribute with all earlier ones of its element,
  // so a tag with very many of them would hold the caller for minutes.
  platform::xml::XmlAttributeLimit limit(kMostAttributes);
  limit.Scan(bytes);
  if (limit.Exceeded()) {
    log.Error(L"xml load failed. err : %d, more than %zu attributes in the tag at line %d",
              static_cast<int>(tinyxml2::XML_ERROR_PARSING_ATTRIBUTE), kMostAttributes, limit.TagPosition().line);
    return E_FAIL;
  }
  if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
    log.Error(L"xml load failed. err : %d", static_cast<int>(document.ErrorID()));
    return E_FAIL;
  }
  return S_OK;
}

// Makes each missing folder of the chain private to the user; the errno of
// the first failure, or 0.
int CreateFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// The document printed by printer with each line ending in CR LF.
std::string PrintWithCrLf(tinyxml2::XMLDocument& document, tinyxml2::XMLPrinter& printer) {
  document.Print(&printer);
  const std::string_view printed(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
  std::string text;
  text.reserve(printed.size() + printed.size() / 16);
  std::size_t from = 0;
  for (std::size_t end; (end = printed.find('\n', from)) != std::string_view::npos; from = end + 1) {
    text.append(printed, from, end - from);
    text += "\r\n";
  }
  text.append(printed, from);
  return text;
}

// The errno of the first failure, or 0. A partly written file is removed.
int WriteFileSynced(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor descriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (descriptor.Get() < 0) return errno;
  int error = 0;
  // A left-over file keeps its mode through O_TRUNC; ours is private.
  if (fchmod(descriptor.Get(), 0600) != 0) error = errno;
  for (std::size_t written = 0; error == 0 && written < bytes.size();) {
    const ssize_t n = write(descriptor.Get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  if (error == 0 && fsync(descriptor.Get()) != 0) error = errno;
  if (!descriptor.Close() && error == 0) error = errno;
  if (error != 0) unlink(path.c_str());
  return error;
}

void SyncFolder(const std::filesystem::path& folder) {
  Descriptor descriptor(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.Get() >= 0) fsync(descriptor.Get());
}

HRESULT SaveLocked(const CJovLog& log, tinyxml2::XMLDocument& document, tinyxml2::XMLPrinter& printer,
                   std::wstring_view path) {
  const std::filesystem::path target = FilePath(path);
  // The rename would put a plain file in place of a link, and writing through
  // it would change a file elsewhere: neither is what the user set up.
  struct stat status {};
  if (lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    const std::wstring wide(path);
    log.Error(L"xml save refused, the file is a symbolic link : %s", wide.c_str());
    return E_ACCESSDENIED;
  }
  if (const int error = CreateFolders(target.parent_path()); error != 0)
    log.Warn(L"SHCreateDirectoryEx failed : %d", error);

  // Beside the file, under its name bounded as the file system needs.
  const std::wstring name(path.substr(path.rfind(L'/') + 1));
  const std::filesystem::path temporary = target.parent_path() / FilePath(BoundedStem(name, L".tmp") + L".tmp");
  document.ClearError();
  if (const int error = WriteFileSynced(temporary, PrintWithCrLf(document, printer)); error != 0) {
    log.Error(L"xml save failed. err : %d", error);
    return E_FAIL;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    log.Error(L"MoveFileEx failed. err : %d", error);
    return platform::HResultFromErrno(error);
  }
  SyncFolder(target.parent_path());
  return S_OK;
}

}  // namespace

HRESULT XmlDocLoadFromFile(IJovLogWriter* writer, XmlDocumentHolder& holder, std::wstring_view path) {
  const CJovLog log(writer);
  holder = std::make_shared<tinyxml2::XMLDocument>();
  std::optional<CNamedFileMutexLock> lock;
  try {
    lock.emplace(path);
  } catch (const std::runtime_error& error) {
    log.Error(L"XmlDocLoadFromFile mutex exception : %S", error.what());
    return E_ACCESSDENIED;
  }
  return LoadLocked(log, *holder, path);
}

HRESULT XmlDocSaveToFile(IJovLogWriter* writer, const XmlDocumentHolder& document, std::wstring_view path) {
  const CJovLog log(writer);
  if (!document) {
    log.Error(L"XmlDocSaveToFile failed. pXmlDoc is null.");
    return E_FAIL;
  }
  tinyxml2::XMLPrinter printer;
  return XmlDocSaveToFile(writer, *document, printer, path);
}

HRESULT XmlDocSaveToFile(IJovLogWriter* writer, tinyxml2::XMLDocument& document, tinyxml2::XMLPrinter& printer,
                         std::wstring_view path) {
  const CJovLog log(writer);
  // The temporary file is named after the file: without a name it would be
  // ".tmp" in the folder, which is the current one for an empty path.
  if (path.empty() || path.back() == L'/') {
    const std::wstring wide(path);
    log.Error(L"XmlDocSaveToFile failed. the path names no file : %s", wide.c_str());
    return E_FAIL;
  }
  std::optional<CNamedFileMutexLock> lock;
  try {
    lock.emplace(path);
  } catch (const std::runtime_error& error) {
    log.Error(L"XmlDocSaveToFile mutex exception : %S", error.what());
    return E_FAIL;
  }
  return SaveLocked(log, document, printer, path);
}
