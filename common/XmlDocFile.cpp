#include "common/XmlDocFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/CNamedFileMutexLock.h"
#include "common/JovLog.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace {

// Far more than any settings or exchange file holds; a larger file is
// refused before it is read into memory.
constexpr off_t kMaxFileSize = 32 * 1024 * 1024;

struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};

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

std::filesystem::path FilePath(std::wstring_view path) { return platform::WideToUtf8(path); }

// The result of a file that is there but could not be read, never E_FAIL,
// which tells a missing or damaged file.
HRESULT ReadFailure(int error) {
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
  std::unique_ptr<FILE, FileClose> file(fdopen(descriptor.Get(), "rb"));
  if (!file) {
    log.Error(L"xml load failed. err : %d", static_cast<int>(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED));
    return ReadFailure(errno);
  }
  descriptor.Release();
  if (document.LoadFile(file.get()) != tinyxml2::XML_SUCCESS) {
    log.Error(L"xml load failed. err : %d", static_cast<int>(document.ErrorID()));
    return std::ferror(file.get()) ? ReadFailure(EIO) : E_FAIL;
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

// The printed document with each line ending in CR LF.
std::string PrintWithCrLf(tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  const std::string_view printed(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
  std::string text;
  text.reserve(printed.size() + printed.size() / 16);
  for (char c : printed) {
    if (c == '\n') text += '\r';
    text += c;
  }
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

HRESULT SaveLocked(const CJovLog& log, tinyxml2::XMLDocument& document, std::wstring_view path) {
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

  std::filesystem::path temporary = target;
  temporary += ".tmp";
  document.ClearError();
  if (const int error = WriteFileSynced(temporary, PrintWithCrLf(document)); error != 0) {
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
  std::optional<CNamedFileMutexLock> lock;
  try {
    lock.emplace(path);
  } catch (const std::runtime_error& error) {
    log.Error(L"XmlDocSaveToFile mutex exception : %S", error.what());
    return E_FAIL;
  }
  return SaveLocked(log, *document, path);
}
