#include "PaxContentParser/file/ContentFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "PaxContentParser/file/CContentFileReader.h"
#include "PaxContentParser/file/CContentFileWriter.h"
#include "PaxContentParser/file/CReplacingFile.h"
#include "common/files/FileAccess.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/ErrnoResult.h"

namespace {

// 64 attributes on one start tag. markFile carries the most of any element
// of the format, ten (time, timeUTC, format, width, height, quality,
// stereoImageType, username, password and passwordSalt); attributes a later
// writer adds are skipped as unknown, so the bound leaves them room while
// libxml2's check of each attribute against the others stays small.
constexpr std::size_t kMostAttributes = 64;

std::filesystem::path PathOf(LPCWSTR path) { return platform::PathFromWide(path ? path : L""); }

// Password mode with an empty password would protect patient data with a
// key anyone can derive.
[[nodiscard]] bool IsPasswordModeWithoutPassword(IPaxContentParser* document, LPCWSTR password) {
  if (password && *password) return false;
  platform::ComPtr<IHdpAdditionalInfo> info;
  if (FAILED(document->GetAdditionalInfo(info.ReleaseAndGetAddressOf())) || !info) return false;
  platform::ComPtr<IHdpAdditionalInfo2> info2;
  if (FAILED(platform::ComPtr(info).As(info2))) return false;
  LONG mode = 0;
  return SUCCEEDED(info2->GetEncryption(&mode)) && mode == 2;
}

// Far above any content file, low enough to hold in memory.
constexpr std::size_t kMostSharedFileBytes = 64 * 1024 * 1024;

int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return errno != 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

// A file on a share that is not mounted is read whole through the session
// and handed to the reader from memory.
[[nodiscard]] HRESULT OpenSharedInput(LPCWSTR path, platform::xml::XmlReader& input) {
  std::string bytes;
  if (ReadWholeFile(path, bytes, kMostSharedFileBytes) != 0) return E_FAIL;
  const int memory = ::memfd_create("content", MFD_CLOEXEC);
  if (memory < 0) return E_FAIL;
  if (WriteAll(memory, bytes) != 0 || ::lseek(memory, 0, SEEK_SET) != 0) {
    ::close(memory);
    return E_FAIL;
  }
  return input.Open(memory, path, kMostAttributes);
}

[[nodiscard]] HRESULT OpenLocalInput(LPCWSTR path, platform::xml::XmlReader& input) {
  std::error_code error;
  const std::filesystem::path file = PathOf(path);
  if (!std::filesystem::is_regular_file(file, error)) return E_FAIL;
  return input.Open(platform::Utf8ToWide(file.string()), kMostAttributes);
}

// The document as a whole XML file on the descriptor.
[[nodiscard]] HRESULT WriteDocument(int descriptor, IPaxContentParser* document, LPCWSTR password,
                                    std::wstring& refusedPlace) {
  platform::xml::XmlWriter output;
  HRESULT hr = output.Open(descriptor);
  if (SUCCEEDED(hr)) {
    CContentWriteContext context(output);
    if (SUCCEEDED(output.WriteStartDocument())) {
      CContentFileWriter(context, document, password ? password : L"").Write();
      output.WriteEndDocument();
    }
    const HRESULT flushed = output.Flush();
    hr = FAILED(context.Failure()) ? context.Failure() : flushed;
  }
  refusedPlace = output.RefusedPlace();
  return hr;
}

[[nodiscard]] HRESULT WriteLocalFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password,
                                     std::wstring& refusedPlace) {
  CReplacingFile file(PathOf(path));
  HRESULT hr = file.Open();
  if (SUCCEEDED(hr)) hr = WriteDocument(file.Descriptor(), document, password, refusedPlace);
  return SUCCEEDED(hr) ? file.Commit() : hr;
}

// Written in memory first, then beside the target on the share and renamed
// over it: nothing is written to the share in place.
[[nodiscard]] HRESULT WriteSharedFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password,
                                      std::wstring& refusedPlace) {
  const int memory = ::memfd_create("content", MFD_CLOEXEC);
  if (memory < 0) return platform::HResultFromErrno(errno);
  HRESULT hr = WriteDocument(memory, document, password, refusedPlace);
  std::string bytes;
  if (SUCCEEDED(hr)) {
    const off_t size = ::lseek(memory, 0, SEEK_END);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || ::pread(memory, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      hr = platform::HResultFromErrno(EIO);
  }
  ::close(memory);
  if (SUCCEEDED(hr)) {
    if (const int error = WriteFileReplacing(path, bytes)) hr = platform::HResultFromErrno(error);
  }
  return hr;
}

}  // namespace

HRESULT ReadContentFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password) {
  if (!document) return E_POINTER;
  platform::xml::XmlReader input;
  const bool shared = path && IsReachedThroughSession(path);
  if (FAILED(shared ? OpenSharedInput(path, input) : OpenLocalInput(path, input))) return E_FAIL;
  const HRESULT hr = ReadContentDocument(input, document, password);
  if (hr == PAX_E_DECIPHER_FAILED) {
    platform::DebugOutput(
        L"Content file %s: protected texts could not be deciphered and were left empty "
        L"(wrong password or key text, or damaged file)",
        path);
  } else if (IsContentReadFailure(hr)) {
    platform::DebugOutput(L"Content file %s could not be read to its end (0x%08X)", path, static_cast<unsigned>(hr));
  }
  return hr;
}

HRESULT ReadContentDocument(platform::xml::XmlReader& input, IPaxContentParser* document, LPCWSTR password) {
  if (!document) return E_POINTER;
  CContentReadContext context(input, password ? password : L"");
  const bool versionRead = CContentFileReader(context, document).Read();
  // A file that ends early or turns into damaged text has nothing more to
  // give; one that could not be read has, and the document lacks it.
  if (FAILED(context.ReadFailure())) {
    // An error without a Windows equivalent still must not read as a file
    // that is missing or no content file.
    return context.ReadFailure() == E_FAIL ? platform::HResultFromErrno(EIO) : context.ReadFailure();
  }
  if (!versionRead) return E_FAIL;
  return context.DecipherFailed() ? PAX_E_DECIPHER_FAILED : S_OK;
}

bool IsContentReadFailure(HRESULT result) {
  return FAILED(result) && result != E_FAIL && result != E_POINTER && result != PAX_E_DECIPHER_FAILED;
}

HRESULT WriteContentFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password) {
  if (!document) return E_POINTER;
  if (IsPasswordModeWithoutPassword(document, password)) {
    platform::DebugOutput(L"Content file %s not saved: password protection needs a password", path ? path : L"");
    return E_INVALIDARG;
  }
  std::wstring refusedPlace;
  const HRESULT hr = path && IsReachedThroughSession(path) ? WriteSharedFile(path, document, password, refusedPlace)
                                                           : WriteLocalFile(path, document, password, refusedPlace);
  if (FAILED(hr) && !refusedPlace.empty()) {
    platform::DebugOutput(
        L"Content file %s not saved: the %s holds a character XML cannot carry; the file stays as it was",
        path ? path : L"", refusedPlace.c_str());
  } else if (FAILED(hr)) {
    platform::DebugOutput(L"Content file %s not saved (0x%08X); the file stays as it was", path ? path : L"",
                          static_cast<unsigned>(hr));
  }
  return hr;
}
