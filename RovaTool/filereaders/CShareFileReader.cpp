/*
 * Reads a file through a ReadableFile, with one cached block for runs of small reads. Open stores
 * the file, its size and its time; seeks only change position_, and Read passes the wanted offset
 * to ReadAt itself. Read sends large reads and the first of a run straight to the caller's buffer
 * and serves the reads that follow on through TakeBlock. It recognises such a run by readEnd_, the
 * end of the last successful read.
 */
#include "RovaTool/filereaders/CShareFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "RovaTool/filereaders/FilePositionMove.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"
#include "platform/win/Records.h"

namespace {

// Leaves room to add a whole block to a position without overflowing INT64.
constexpr INT64 kLastPosition = INT64_MAX - CShareFileReader::kBlockSize;

}  // namespace

HRESULT CShareFileReader::Create(IRovaGenericFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CShareFileReader>(out, platform::NoInit{}, logger);
}

CShareFileReader::CShareFileReader(IRovaLogger* logger) : log_(logger) { log_.Info(L"create share file reader"); }

CShareFileReader::~CShareFileReader() { CloseFile(); }

HRESULT CShareFileReader::Open(const wchar_t* path) noexcept {
  return platform::GuardResult([&] {
    CAutoLock lock(&lock_);
    CloseFile();
    if (!path) return E_FAIL;
    log_.Info(L"open share file path : %s", PathForLog(path).c_str());
    std::unique_ptr<ReadableFile> file;
    FileFacts facts;
    if (const int error = OpenReadableFile(path, file, facts)) {
      char text[256] = {};
      // This strerror_r returns the message, which need not lie in text, so its result is what
      // counts.
      const std::wstring message = platform::Utf8ToWide(strerror_r(error, text, sizeof text));
      log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x (%s)", static_cast<unsigned>(error), message.c_str());
      return E_FAIL;
    }
    file_ = std::move(file);
    size_ = facts.size;
    modified_ = facts.modified;
    log_.Info(L"share open succeeded. file size : %I64d", size_);
    return S_OK;
  });
}

HRESULT CShareFileReader::Close() noexcept try {
  CAutoLock lock(&lock_);
  CloseFile();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CShareFileReader::CloseFile() {
  file_.reset();
  block_ = {};
  blockBytes_.reset();
  size_ = 0;
  position_ = 0;
  // No position equals -1, so the first read after an open never counts as the continuation of a
  // run.
  readEnd_ = -1;
  modified_ = {};
}

int CShareFileReader::TakeBlock(INT64 position) {
  if (block_.Holds(position)) return 0;
  // Forgotten before the bytes are overwritten: if ReadAt fails, the old range must not describe
  // them.
  block_ = {};
  // Allocated on first need, so a file whose reads all go straight to the caller's buffer does
  // without it.
  if (!blockBytes_) blockBytes_.reset(new BYTE[kBlockSize]);
  // The file may have shrunk since it was opened: what is there is read.
  const auto wanted = static_cast<size_t>(std::clamp<INT64>(size_ - position, 0, kBlockSize));
  size_t got = 0;
  if (const int error = file_->ReadAt(position, blockBytes_.get(), wanted, got)) return error;
  block_ = {position, static_cast<INT64>(got)};
  return 0;
}

HRESULT CShareFileReader::Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept try {
  CAutoLock lock(&lock_);
  if (!file_) {
    log_.Error(L"Read() failed - file is not opend");
    return E_INVALIDARG;
  }
  if (!bytesRead) return E_POINTER;
  *bytesRead = 0;
  if (bytesWanted < 0 || (!buffer && bytesWanted > 0)) return E_INVALIDARG;
  // A read that fails halfway counts no byte and keeps the position: what
  // it put in the buffer is not delivered.
  INT64 copied = 0;
  INT64 position = position_;
  // A read of a block or more goes straight into the caller's buffer:
  // caching it would only copy it. So does one that begins a run of reads
  // elsewhere, since the block's bytes after it may never be asked for.
  if (!block_.Holds(position) && (bytesWanted >= kBlockSize || position != readEnd_) && position < size_) {
    size_t got = 0;
    const auto wanted = static_cast<size_t>(std::min<INT64>(bytesWanted, size_ - position));
    if (const int error = file_->ReadAt(position, buffer, wanted, got)) {
      log_.Warn(L"ReadFile() failed. err : %08x", static_cast<unsigned>(error));
      return E_FAIL;
    }
    // If this came up short, the loop below asks for the rest through the block.
    copied = static_cast<INT64>(got);
    position += copied;
  }
  while (copied < bytesWanted && position < size_) {
    if (const int error = TakeBlock(position)) {
      log_.Warn(L"ReadFile() failed. err : %08x", static_cast<unsigned>(error));
      return E_FAIL;
    }
    // A file that shrank ends where its bytes end.
    if (!block_.Holds(position)) break;
    // Bounded by both the block and the buffer: with 300 bytes left in the block and 200 still
    // wanted, 200 are copied.
    const INT64 count = std::min(block_.End() - position, static_cast<INT64>(bytesWanted) - copied);
    std::memcpy(buffer + copied, blockBytes_.get() + (position - block_.start), static_cast<size_t>(count));
    copied += count;
    position += count;
  }
  position_ = position;
  // The next read continues the run if it starts here: after 100 bytes at 0, a small read at 100
  // fills the block, while one elsewhere goes straight to the file unless the block holds it.
  readEnd_ = position;
  *bytesRead = static_cast<UINT>(copied);
  if (copied == 0) log_.Info(L"ReadFile() succeeded. but read size is 0");
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CShareFileReader::SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept {
  CAutoLock lock(&lock_);
  if (!file_) {
    log_.Error(L"SetFilePosition() failed - file is not opend");
    return E_FAIL;
  }
  const std::optional<INT64> position = MovedFilePosition(position_, size_, distance, moveMethod, kLastPosition);
  if (!position) return E_INVALIDARG;
  // The block and readEnd_ stay, so seeking away and back before the next read does not break a
  // run.
  position_ = *position;
  if (newPosition) *newPosition = position_;
  return S_OK;
}

INT64 CShareFileReader::GetFilePosition() noexcept {
  CAutoLock lock(&lock_);
  return position_;
}

INT64 CShareFileReader::GetFileSize() noexcept {
  CAutoLock lock(&lock_);
  return size_;
}

HRESULT CShareFileReader::GetLastModifiedTime(SYSTEMTIME* time) noexcept try {
  CAutoLock lock(&lock_);
  if (!file_) {
    log_.Error(L"GetLastModifiedTime() failed - file is not opend");
    return E_FAIL;
  }
  if (!time) return E_POINTER;
  std::tm local{};
  // modified_ dates from Open, so a later change of the file does not show here.
  if (!::localtime_r(&modified_.tv_sec, &local)) return E_FAIL;
  *time = platform::ToSystemTime(local, static_cast<WORD>(modified_.tv_nsec / 1000000));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
