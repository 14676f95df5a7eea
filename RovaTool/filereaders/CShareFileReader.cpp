#include "RovaTool/filereaders/CShareFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/smb/ShareCallStop.h"
#include "platform/text/Utf.h"
#include "platform/win/Records.h"

namespace {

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
    int error = OpenReadableFile(path, file);
    if (error == 0) error = file->Facts(facts);
    if (error != 0) {
      char text[256] = {};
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
  // Nobody needs the read-ahead's block any longer.
  if (readAhead_.valid()) {
    readAheadStop_.Set();
    readAhead_.wait();
  }
  readAhead_ = {};
  file_.reset();
  block_ = {};
  spare_.reset();
  size_ = 0;
  position_ = 0;
  modified_ = {};
}

CShareFileReader::Block CShareFileReader::FetchBlock(const std::shared_ptr<ReadableFile>& file, INT64 start, INT64 size,
                                                     std::unique_ptr<BYTE[]> storage) {
  Block block;
  block.start = start;
  block.bytes = std::move(storage);
  const auto wanted = static_cast<size_t>(std::clamp<INT64>(size - start, 0, kBlockSize));
  size_t got = 0;
  block.error = file->ReadAt(start, block.bytes.get(), wanted, got);
  // The file may have shrunk since it was opened: what is there is read.
  block.size = block.error == 0 ? static_cast<INT64>(got) : 0;
  return block;
}

std::unique_ptr<BYTE[]> CShareFileReader::TakeStorage() {
  if (spare_) return std::move(spare_);
  return std::unique_ptr<BYTE[]>(new BYTE[kBlockSize]);
}

void CShareFileReader::Recycle(Block& block) {
  if (block.bytes && !spare_) spare_ = std::move(block.bytes);
  block = {};
}

void CShareFileReader::StartReadAhead(INT64 start) {
  if (readAhead_.valid() || start >= size_) return;
  readAheadStop_.Reset();
  readAheadDone_.Reset();
  // The events outlive the fetch: the reader waits for it before it goes.
  readAhead_ = std::async(std::launch::async, [file = file_, start, size = size_, storage = TakeStorage(),
                                               stop = &readAheadStop_, done = &readAheadDone_]() mutable {
    const platform::smb::ShareCallStop stopped(stop);
    Block block = FetchBlock(file, start, size, std::move(storage));
    done->Set();
    return block;
  });
}

CShareFileReader::Block CShareFileReader::TakeReadAhead() {
  if (platform::Event* const stop = platform::smb::ShareCallStopOfThisThread()) {
    platform::Event* const events[] = {&readAheadDone_, stop};
    if (platform::WaitForMultipleEvents(events, false, INFINITE) != WAIT_OBJECT_0) readAheadStop_.Set();
  }
  Block ahead = readAhead_.get();
  readAhead_ = {};
  return ahead;
}

int CShareFileReader::TakeBlock(INT64 position) {
  if (block_.Holds(position)) return 0;
  const bool sequential = block_.start >= 0 && position == block_.End();
  Block taken;
  if (readAhead_.valid()) {
    Block ahead = TakeReadAhead();
    // A failed read-ahead is tried again: the error may have passed.
    if (ahead.error == 0 && ahead.Holds(position))
      taken = std::move(ahead);
    else
      Recycle(ahead);
  }
  Recycle(block_);
  if (!taken.Holds(position)) taken = FetchBlock(file_, position, size_, TakeStorage());
  if (const int error = taken.error) {
    Recycle(taken);
    return error;
  }
  block_ = std::move(taken);
  if (sequential && block_.size > 0) StartReadAhead(block_.End());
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
  // caching it would only copy it, and fetching it ahead would cost a
  // hand-over to another thread and back for every block.
  if (!block_.Holds(position) && bytesWanted >= kBlockSize && position < size_) {
    size_t got = 0;
    const auto wanted = static_cast<size_t>(std::min<INT64>(bytesWanted, size_ - position));
    if (const int error = file_->ReadAt(position, buffer, wanted, got)) {
      log_.Warn(L"ReadFile() failed. err : %08x", static_cast<unsigned>(error));
      return E_FAIL;
    }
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
    const INT64 count = std::min(block_.End() - position, static_cast<INT64>(bytesWanted) - copied);
    std::memcpy(buffer + copied, block_.bytes.get() + (position - block_.start), static_cast<size_t>(count));
    copied += count;
    position += count;
  }
  position_ = position;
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
  INT64 position = position_;
  bool overflow = false;
  if (moveMethod == FILE_BEGIN)
    position = distance;
  else if (moveMethod == FILE_CURRENT)
    overflow = __builtin_add_overflow(position_, distance, &position);
  else if (moveMethod == FILE_END)
    overflow = __builtin_add_overflow(size_, distance, &position);
  else
    return E_INVALIDARG;
  if (overflow || position < 0 || position > kLastPosition) return E_INVALIDARG;
  position_ = position;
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
  if (!::localtime_r(&modified_.tv_sec, &local)) return E_FAIL;
  *time = platform::ToSystemTime(local, static_cast<WORD>(modified_.tv_nsec / 1000000));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
