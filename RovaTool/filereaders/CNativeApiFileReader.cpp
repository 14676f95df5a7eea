/*
 * Reads regular files straight through POSIX calls. Open keeps a descriptor only after
 * TakeRegularFile has accepted it, and a file_ of 0 or more is the mark of an open file that the
 * seeking and reading methods test. The read position is kept by the kernel with the descriptor,
 * so seeks and reads share it without a field here. lock_ covers one call at a time; a seek and
 * the read after it are two.
 */
#include "RovaTool/filereaders/CNativeApiFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

HRESULT CNativeApiFileReader::Create(IRovaGenericFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CNativeApiFileReader>(out, platform::NoInit{}, logger);
}

CNativeApiFileReader::CNativeApiFileReader(IRovaLogger* logger) : log_(logger) {
  log_.Info(L"create native api file reader");
}

CNativeApiFileReader::~CNativeApiFileReader() { CloseFile(); }

HRESULT CNativeApiFileReader::Open(const wchar_t* path) noexcept {
  return platform::GuardResult([&] {
    CAutoLock lock(&lock_);
    log_.Info(L"open file path : %s", PathForLog(path).c_str());
    CloseFile();
    if (!path) {
      log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x", static_cast<unsigned>(ENOENT));
      return E_FAIL;
    }
    // Without O_NONBLOCK a FIFO that no one writes would hold the open, and
    // every lock above it, for ever; only regular files are read.
    const std::string utf8 = platform::WideToFileName(path);
    int file;
    // A signal may interrupt the open, which then simply starts over. O_CLOEXEC keeps the
    // descriptor from programs this process executes, and O_NOCTTY keeps a terminal from becoming
    // its controlling one.
    do file = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (file < 0 && errno == EINTR);
    if (file < 0) {
      log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x", static_cast<unsigned>(errno));
      return E_FAIL;
    }
    struct stat status {};
    // Until file_ takes it, the descriptor belongs to this function, so a refusal must close it
    // here.
    if (!TakeRegularFile(file, path, status)) {
      ::close(file);
      return E_FAIL;
    }
    file_ = file;
    size_ = status.st_size;
    log_.Info(L"native open succeeded. file size : %I64d", size_);
    return S_OK;
  });
}

// Folders, FIFOs, sockets and devices are refused: they have no size to read
// up to, and a device such as /dev/zero would read for ever.
bool CNativeApiFileReader::TakeRegularFile(int file, const wchar_t* path, struct stat& status) const {
  // Asking the descriptor rather than the path describes the very file that was opened, even if
  // the name now leads elsewhere. status also gives Open its size.
  if (::fstat(file, &status) != 0) {
    log_.Warn(L"GetFileSizeEx() failed. err : %08x", static_cast<unsigned>(errno));
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    log_.Warn(L"CreateFile(GENERIC_READ) failed. not a regular file : %s", PathForLog(path).c_str());
    return false;
  }
  // Reads the flags first so that only O_NONBLOCK is cleared and the others stay.
  const int flags = ::fcntl(file, F_GETFL);
  if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x", static_cast<unsigned>(errno));
    return false;
  }
  return true;
}

HRESULT CNativeApiFileReader::Close() noexcept try {
  CAutoLock lock(&lock_);
  CloseFile();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CNativeApiFileReader::CloseFile() {
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  size_ = 0;
}

HRESULT CNativeApiFileReader::SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept {
  CAutoLock lock(&lock_);
  if (file_ < 0) {
    log_.Error(L"SetFilePosition() failed - file is not opend");
    return E_FAIL;
  }
  const int whence = moveMethod == FILE_BEGIN     ? SEEK_SET
                     : moveMethod == FILE_CURRENT ? SEEK_CUR
                     : moveMethod == FILE_END     ? SEEK_END
                                                  : -1;
  // An unknown method sets EINVAL by hand, so the branch below logs it like a failed lseek.
  // Positions past the end are accepted; a read there returns 0 bytes.
  const off_t position = whence < 0 ? (errno = EINVAL, -1) : ::lseek(file_, distance, whence);
  if (position < 0) {
    log_.Warn(L"SetFilePointerEx() failed. err : %08x", static_cast<unsigned>(errno));
    return E_FAIL;
  }
  if (newPosition) *newPosition = position;
  return S_OK;
}

HRESULT CNativeApiFileReader::Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept {
  CAutoLock lock(&lock_);
  if (file_ < 0) {
    log_.Error(L"Read() failed - file is not opend");
    return E_INVALIDARG;
  }
  if (!bytesRead) return E_POINTER;
  if (bytesWanted < 0 || (!buffer && bytesWanted > 0)) return E_INVALIDARG;
  ssize_t got;
  // May bring fewer bytes than wanted, as at the end of the file; the caller goes by bytesRead.
  do got = ::read(file_, buffer, static_cast<size_t>(bytesWanted));
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    *bytesRead = 0;
    log_.Warn(L"ReadFile() failed. err : %08x", static_cast<unsigned>(errno));
    return E_FAIL;
  }
  *bytesRead = static_cast<UINT>(got);
  if (got == 0) log_.Info(L"ReadFile() succeeded. but read size is 0");
  return S_OK;
}

INT64 CNativeApiFileReader::GetFilePosition() noexcept {
  CAutoLock lock(&lock_);
  // A move by 0 from the current place only asks for the position. Failure is answered with 0, the
  // same as the start of the file.
  const off_t position = file_ < 0 ? (errno = EBADF, -1) : ::lseek(file_, 0, SEEK_CUR);
  if (position < 0) {
    log_.Warn(L"SetFilePointerEx() failed. err : %08x", static_cast<unsigned>(errno));
    return 0;
  }
  return position;
}

INT64 CNativeApiFileReader::GetFileSize() noexcept {
  CAutoLock lock(&lock_);
  // The size found at Open; it does not follow a file that grows.
  return size_;
}

HRESULT CNativeApiFileReader::GetLastModifiedTime(SYSTEMTIME* time) noexcept try {
  CAutoLock lock(&lock_);
  if (file_ < 0) {
    log_.Error(L"GetLastModifiedTime() failed - file is not opend");
    return E_FAIL;
  }
  if (!time) return E_POINTER;
  struct stat status {};
  std::tm local{};
  // The time is read from the file at each call and broken down as local time. Nanoseconds become
  // milliseconds by whole division: 123456789 gives 123.
  if (::fstat(file_, &status) != 0 || !::localtime_r(&status.st_mtim.tv_sec, &local)) {
    log_.Warn(L"cannot get file time");
    return E_FAIL;
  }
  *time = platform::ToSystemTime(local, static_cast<WORD>(status.st_mtim.tv_nsec / 1000000));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
