#include "PaxContentParser/file/ContentFile.h"

#include <cerrno>
#include <filesystem>

#include "PaxContentParser/file/CContentFileReader.h"
#include "PaxContentParser/file/CContentFileWriter.h"
#include "PaxContentParser/file/CReplacingFile.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/ErrnoResult.h"

namespace {

// markFile carries the most attributes of any element of the format: time,
// timeUTC, format, width, height, quality, stereoImageType, username,
// password and passwordSalt.
constexpr std::size_t kMostAttributes = 10;

std::filesystem::path PathOf(LPCWSTR path) { return std::filesystem::path(platform::WideToUtf8(path ? path : L"")); }

// Password mode with an empty password would protect patient data with a
// key anyone can derive.
bool IsPasswordModeWithoutPassword(IPaxContentParser* document, LPCWSTR password) {
  if (password && *password) return false;
  platform::ComPtr<IHdpAdditionalInfo> info;
  if (FAILED(document->GetAdditionalInfo(info.ReleaseAndGetAddressOf())) || !info) return false;
  platform::ComPtr<IHdpAdditionalInfo2> info2;
  if (FAILED(platform::ComPtr(info).As(info2))) return false;
  LONG mode = 0;
  return SUCCEEDED(info2->GetEncryption(&mode)) && mode == 2;
}

}  // namespace

HRESULT ReadContentFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password) {
  if (!document) return E_POINTER;
  std::error_code error;
  const std::filesystem::path file = PathOf(path);
  if (!std::filesystem::is_regular_file(file, error)) return E_FAIL;
  platform::xml::XmlReader input;
  if (FAILED(input.Open(platform::Utf8ToWide(file.string()), kMostAttributes))) return E_FAIL;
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
  CReplacingFile file(PathOf(path));
  std::wstring refusedPlace;
  HRESULT hr = file.Open();
  if (SUCCEEDED(hr)) {
    platform::xml::XmlWriter output;
    hr = output.Open(file.Descriptor());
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
  }
  if (SUCCEEDED(hr)) hr = file.Commit();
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
