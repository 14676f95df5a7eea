/*
 * A single switch maps errno values to HRESULTs, and Win32ErrorFromErrno unpacks the Win32 code
 * from its result, so the two agree. WriteFailureFromErrno bypasses the switch because its caller
 * supplies both codes.
 */
#include "platform/win/ErrnoResult.h"

#include <cerrno>

namespace platform {
namespace {

constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorWriteProtect = 19;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorFileExists = 80;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorDiskFull = 112;
constexpr std::uint32_t kErrorFilenameExcedRange = 206;
constexpr std::uint32_t kErrorFileTooLarge = 223;
constexpr std::uint32_t kErrorDirectory = 267;
constexpr std::uint32_t kErrorIoDevice = 1117;
constexpr std::uint32_t kErrorDiskQuotaExceeded = 1295;

}  // namespace

HRESULT HResultFromErrno(int error) {
  switch (error) {
    case ENOMEM:
      return E_OUTOFMEMORY;
    case ENOENT:
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // Here a part of the path that should be a folder is something else, hence path rather than
    // file not found.
    case ENOTDIR:
      return HRESULT_FROM_WIN32(kErrorPathNotFound);
    case EACCES:
    case EPERM:
      return HRESULT_FROM_WIN32(kErrorAccessDenied);
    case EROFS:
      return HRESULT_FROM_WIN32(kErrorWriteProtect);
    case EBUSY:
    case ETXTBSY:
      return HRESULT_FROM_WIN32(kErrorSharingViolation);
    case EEXIST:
      return HRESULT_FROM_WIN32(kErrorFileExists);
    case EINVAL:
      return HRESULT_FROM_WIN32(kErrorInvalidParameter);
    case ENOSPC:
      return HRESULT_FROM_WIN32(kErrorDiskFull);
    case ENAMETOOLONG:
      return HRESULT_FROM_WIN32(kErrorFilenameExcedRange);
    case EFBIG:
      return HRESULT_FROM_WIN32(kErrorFileTooLarge);
    case EISDIR:
      return HRESULT_FROM_WIN32(kErrorDirectory);
    case EIO:
      return HRESULT_FROM_WIN32(kErrorIoDevice);
    case EDQUOT:
      return HRESULT_FROM_WIN32(kErrorDiskQuotaExceeded);
    default:
      // Errno 0 also ends here, so the result is a failure even when no error was recorded.
      return E_FAIL;
  }
}

HRESULT WriteFailureFromErrno(int error, HRESULT diskFull, HRESULT writeFault) {
  return error == ENOSPC || error == EDQUOT ? diskFull : writeFault;
}

int Win32ErrorFromErrno(int error) {
  const HRESULT result = HResultFromErrno(error);
  // ENOSPC becomes 0x80070070, whose facility is Win32, and gives 112. ENOMEM gives 14, since
  // E_OUTOFMEMORY (0x8007000E) has that facility too. E_FAIL does not, so an unmapped errno comes
  // back unchanged.
  return HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : error;
}

}  // namespace platform
