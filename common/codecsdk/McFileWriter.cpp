/*
 * Gathers the SDK's output in a buffer and writes it to a file, on the caller's thread or through
 * a WriteBehind. Request, Confirm and Copy fill the memory at data_ up to filled_, and
 * WriteBuffered empties it, either straight into WriteOut or by handing the block to the writing
 * thread, which calls the same WriteOut. data_ and size_ mirror the current buffer in both modes,
 * so each step that replaces or grows the buffer must refresh them. The rest of the code relies on
 * filled_ staying at or below size_.
 */
#include "common/codecsdk/McFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/codecsdk/WriteBehind.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"
#include "platform/win/Thread.h"

namespace {

using platform::codecsdk::BufferStream;

// Only a longer write is logged as slow; one of exactly 10000 ms is not.
constexpr ULONGLONG kSlowWriteMs = 10000;
constexpr INT kBehindBlockBytes = 1 << 20;
constexpr std::size_t kBehindBlocks = 4;

// The constructor stores a CMcFileWriter pointer, so the cast must name that same type; virtual
// calls through it reach a derived class's overrides.
CMcFileWriter* Of(BufferStream* stream) { return static_cast<CMcFileWriter*>(stream->implementation); }

}  // namespace

// The callbacks capture nothing and find the writer through the record, so the record is valid
// only while this object lives at its address. Written behind, the clock is also called on the
// writing thread.
CMcFileWriter::CMcFileWriter(ITeskLogger* logger, std::atomic<HRESULT>* status, const McFileWriterCodes& codes,
                             Clock clock)
    : logger_(logger), status_(status), codes_(codes), clock_(clock ? std::move(clock) : platform::GetTickCount64) {
  stream_.usable = [](BufferStream* s) { return Of(s)->Usable(); };
  stream_.request = [](BufferStream* s, std::uint32_t bytes) { return Of(s)->Request(bytes); };
  stream_.confirm = [](BufferStream* s, std::uint32_t bytes) { return Of(s)->Confirm(bytes); };
  stream_.copy = [](BufferStream* s, std::uint8_t* data, std::uint32_t bytes) { return Of(s)->Copy(data, bytes); };
  stream_.chunkSize = [](BufferStream* s) { return Of(s)->ChunkSize(); };
  stream_.auxInfo = [](BufferStream* s, std::uint32_t offset, std::uint32_t identifier, void* data,
                       std::uint32_t size) { return Of(s)->AuxInfo(offset, identifier, data, size); };
  stream_.split = [](BufferStream* s) { return Of(s)->Split(); };
  stream_.done = [](BufferStream* s, int abort) { Of(s)->Done(abort); };
  stream_.free = [](BufferStream* s) { Of(s)->Free(); };
  stream_.implementation = this;
}

// During destruction the virtual Flush inside Close resolves to this class's version, because the
// derived part is already gone.
CMcFileWriter::~CMcFileWriter() { (void)Close(); }  // a failure went to the status

HRESULT CMcFileWriter::Open(const wchar_t* path, INT bufferSize, Writing writing) {
  (void)Close();  // the file before reported its failure through the status
  // The buffer is made, or its size checked, before the path is opened, so a failure here does not
  // truncate an existing file.
  platform::ComPtr<IByteBuffer> buffer;
  // Written behind, the writing thread's blocks hold the bytes.
  const HRESULT made = writing == Writing::Inline ? CreateByteBuffer(buffer.ReleaseAndGetAddressOf(), bufferSize)
                       : bufferSize > 0           ? S_OK
                                                  : E_INVALIDARG;
  if (FAILED(made)) {
    if (logger_) logger_->ErrorLog(L"CMcFileWriter::Open() buffer of %d bytes failed. hr : 0x%08x", bufferSize, made);
    return made;
  }
  const std::wstring name = path ? path : L"";
  if (logger_) logger_->InfoLog(L"CMcFileWriter::Open(%s)", name.c_str());
  const int file = open(platform::WideToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) {
    if (logger_) logger_->ErrorLog(L"CreateFile() failed. err : %d", errno);
    return codes_.createFailed;
  }
  filled_ = 0;
  position_ = end_ = 0;
  chunkSize_ = bufferSize;
  path_ = name;
  // Must be set before the WriteBehind is built, as its callback writes to file_. Should building
  // it throw, the destructor still finds the descriptor and closes it.
  file_ = file;
  if (writing == Writing::Behind) {
    behind_ = std::make_unique<WriteBehind>(
        [this](const std::uint8_t* data, std::size_t bytes) { return WriteOut(data, bytes, true); },
        static_cast<std::size_t>(bufferSize), kBehindBlocks);
    // Each Take yields a different block, so data_ has to follow it.
    block_ = behind_->Take();
    data_ = block_.data();
  } else {
    buffer_ = std::move(buffer);
    data_ = buffer_->GetPointer();
  }
  size_ = static_cast<std::uint32_t>(bufferSize);
  return S_OK;
}

HRESULT CMcFileWriter::Close() {
  // Flushing comes first, while the buffer, the writing thread and the descriptor all still exist.
  // The thread is then dropped before the descriptor is closed, since its writes use it.
  HRESULT result = Flush();
  behind_.reset();
  block_ = {};
  buffer_.Reset();
  data_ = nullptr;
  size_ = filled_ = 0;
  // close stands before the test of result, so the descriptor is released even after a failed
  // flush; its own error is reported only when nothing failed earlier.
  if (file_ >= 0 && close(file_) != 0 && SUCCEEDED(result)) {
    const int error = errno;
    if (logger_) logger_->ErrorLog(L"WriteFile() failed. err : %d", error);
    result = platform::WriteFailureFromErrno(error, codes_.diskFull, codes_.writeFault);
    if (status_) status_->store(result);
  }
  file_ = -1;
  return result;
}

std::uint32_t CMcFileWriter::Usable() { return size_ - filled_; }

// Hands out room without counting it; Confirm does that. With size_ 65536 and filled_ 65000, a
// request for 1000 bytes finds 536 free, writes out the 65000 and answers the start of the buffer.
std::uint8_t* CMcFileWriter::Request(std::uint32_t bytes) {
  if (!data_) return nullptr;
  if (bytes <= size_ - filled_) return data_ + filled_;
  if (FAILED(WriteBuffered(true))) return nullptr;
  // The buffer is empty by now, so growing has no contents to keep. The larger size_ stays in use
  // for later requests.
  if (bytes > size_) {
    const HRESULT grown = Grow(bytes);
    if (FAILED(grown)) {
      if (logger_) logger_->ErrorLog(L"CMcFileWriter::Request(%u) failed. hr : 0x%08x", bytes, grown);
      if (status_) status_->store(E_OUTOFMEMORY);
      return nullptr;
    }
    // Growing may move the memory, so the old pointer must not be used any more.
    data_ = behind_ ? block_.data() : buffer_->GetPointer();
    size_ = bytes;
  }
  return data_;
}

HRESULT CMcFileWriter::Grow(std::uint32_t bytes) noexcept {
  // The byte buffer takes its length as a signed INT.
  if (bytes > static_cast<std::uint32_t>(INT32_MAX)) return E_INVALIDARG;
  if (!behind_) return buffer_->SetLength(static_cast<INT>(bytes));
  // resize can throw, which must not leave a noexcept function.
  return platform::GuardResult([&] {
    block_.resize(bytes);
    return S_OK;
  });
}

std::uint32_t CMcFileWriter::Confirm(std::uint32_t bytes) {
  // Too large a count is refused whole: with 60 bytes free, confirming 61 answers 0 and leaves
  // filled_ as it was.
  if (bytes > size_ - filled_) return 0;
  filled_ += bytes;
  return bytes;
}

std::uint32_t CMcFileWriter::Copy(const std::uint8_t* data, std::uint32_t bytes) {
  // A buffer's worth or more with nothing buffered goes to the file as it
  // lies; written behind, the buffer is what the writing thread is handed.
  if (!behind_ && filled_ == 0 && data_ && bytes > 0 && bytes >= size_)
    return SUCCEEDED(WriteOut(data, bytes, true)) ? bytes : 0;
  // Request writes out earlier bytes before it answers, which keeps the output in order. With 10
  // bytes buffered, a copy of 70000 into a buffer of 65536 first writes the 10, then grows the
  // buffer to 70000. filled_ is 0 after such a request, so the addition below holds on both paths.
  std::uint8_t* target = bytes <= size_ - filled_ ? data_ + filled_ : Request(bytes);
  if (!target) return 0;
  if (bytes > 0) std::memcpy(target, data, bytes);
  filled_ += bytes;
  return bytes;
}

// The size given to Open, not size_, which a large request can raise.
std::uint32_t CMcFileWriter::ChunkSize() { return static_cast<std::uint32_t>(chunkSize_); }

std::uint32_t CMcFileWriter::AuxInfo(std::uint32_t offset, std::uint32_t identifier, void* data, std::uint32_t size) {
  switch (identifier) {
    case McAuxInfo_OutputEnd:
      if (data && size == sizeof(INT64)) {
        // A failed write is kept in the status; the end is measured either way.
        if (behind_) (void)behind_->Drain();
        INT64 end = 0;
        struct stat info {};
        if (file_ >= 0 && fstat(file_, &info) == 0) {
          const off_t position = lseek(file_, 0, SEEK_CUR);
          // After a seek back the old end can lie beyond the write position: in a file of 1000
          // bytes, position 100 with 50 bytes buffered still gives 1000.
          end = std::max<INT64>(info.st_size, static_cast<INT64>(position) + filled_);
        }
        std::memcpy(data, &end, sizeof end);
      }
      return 0;
    case McAuxInfo_Sync:
      if (behind_) (void)behind_->Drain();  // as above
      if (file_ >= 0) fsync(file_);
      return 0;
    case McAuxInfo_Split:
      return Split();
    case McAuxInfo_FilePath:
      if (!data) return 0;
      // size counts bytes and must include the terminator: a path of 10 characters needs room for
      // 11.
      if (size < (path_.size() + 1) * sizeof(wchar_t)) return 0xFFFFFFFF;
      std::memcpy(data, path_.c_str(), (path_.size() + 1) * sizeof(wchar_t));
      return 0;
    case McAuxInfo_Seek:
      if (data && size == sizeof(INT64)) {
        INT64 position = 0;
        std::memcpy(&position, data, sizeof position);
        (void)Flush();  // a failed write is kept in the status
        // Buffered bytes belong at the old position, so they had to be flushed before this move. A
        // value of 100 with offset 20 goes to 120.
        if (file_ >= 0) lseek(file_, static_cast<off_t>(position + offset), SEEK_SET);
        position_ = position + offset;
      }
      return 0;
    default:
      return 0;
  }
}

std::uint32_t CMcFileWriter::Split() { return 0; }

// Closes whether or not the SDK aborts; what was written stays on disk.
void CMcFileWriter::Done(int) { (void)Close(); }  // a failure went to the status

HRESULT CMcFileWriter::Flush() {
  const HRESULT written = WriteBuffered(false);
  if (!behind_) return written;
  // Waits even when handing over the last block reported a failure; the earlier result wins.
  const HRESULT drained = behind_->Drain();
  return FAILED(written) ? written : drained;
}

// Goes through the virtual Done, so a seek writer stays open here too. The object itself is not
// deleted.
void CMcFileWriter::Free() { Done(0); }

INT64 CMcFileWriter::Size() noexcept {
  if (file_ < 0) return 0;
  // The file lags behind the blocks handed over, so its size is worked out from the counters
  // without waiting. With end_ 1000, position_ 100 and 50 bytes buffered it is 1000.
  if (behind_) return std::max(end_, position_ + filled_);
  struct stat info {};
  if (fstat(file_, &info) != 0) return 0;
  return static_cast<INT64>(info.st_size) + filled_;
}

// write may take only part of the bytes, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. A result of 0 sets errno to EIO, because WriteOut reads the
// reason from there.
bool CMcFileWriter::WriteAll(const std::uint8_t* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t written = write(file_, data, bytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    data += written;
    bytes -= static_cast<std::size_t>(written);
  }
  return true;
}

HRESULT CMcFileWriter::WriteOut(const std::uint8_t* data, std::size_t bytes, bool timed) {
  const ULONGLONG started = clock_();
  if (!WriteAll(data, bytes)) {
    // Saved at once, since logging may change errno.
    const int error = errno;
    if (logger_) logger_->ErrorLog(L"WriteFile() failed. err : %d", error);
    const HRESULT failure = platform::WriteFailureFromErrno(error, codes_.diskFull, codes_.writeFault);
    if (status_) status_->store(failure);
    return failure;
  }
  const ULONGLONG took = clock_() - started;
  if (timed && took > kSlowWriteMs && logger_) logger_->WarnLog(L"file write too slow : %d ms", static_cast<INT>(took));
  return S_OK;
}

HRESULT CMcFileWriter::WriteBuffered(bool timed) {
  const std::uint32_t buffered = filled_;
  // Cleared before the write, so bytes whose write fails are not tried again by a later flush or
  // close.
  filled_ = 0;
  if (behind_) {
    if (buffered > 0) {
      // The block is moved away, so a new one is taken and data_ and size_ are set from it.
      // position_ advances at the handover, not when the bytes reach the file, and the answer
      // below can stem from an earlier block.
      behind_->Queue(std::move(block_), buffered);
      position_ += buffered;
      end_ = std::max(end_, position_);
      block_ = behind_->Take();
      data_ = block_.data();
      size_ = static_cast<std::uint32_t>(block_.size());
    }
    return behind_->Failure();
  }
  if (file_ < 0 || buffered == 0) return S_OK;
  return WriteOut(data_, buffered, timed);
}

void CMcSeekFileWriter::Done(int) {}

namespace {

HRESULT CreateOpenSeekWriter(ITeskLogger* logger, std::atomic<HRESULT>* status, const wchar_t* path,
                             std::shared_ptr<CMcFileWriter>& out, const McFileWriterCodes& codes, INT bufferSize,
                             CMcFileWriter::Writing writing) {
  return platform::GuardResult([&] {
    auto writer = std::make_shared<CMcSeekFileWriter>(logger, status, codes);
    const HRESULT hr = writer->Open(path, bufferSize, writing);
    if (FAILED(hr)) return hr;
    // Set only after a successful Open; on failure the caller's pointer keeps its old value and
    // the new writer is destroyed.
    out = std::move(writer);
    return S_OK;
  });
}

}  // namespace

HRESULT CreateSeekFileWriter(ITeskLogger* logger, std::atomic<HRESULT>* status, const wchar_t* path,
                             std::shared_ptr<CMcFileWriter>& out, const McFileWriterCodes& codes) {
  constexpr INT kBufferSize = 0x10000;
  return CreateOpenSeekWriter(logger, status, path, out, codes, kBufferSize, CMcFileWriter::Writing::Inline);
}

HRESULT CreateWriteBehindFileWriter(ITeskLogger* logger, std::atomic<HRESULT>* status, const wchar_t* path,
                                    std::shared_ptr<CMcFileWriter>& out, const McFileWriterCodes& codes) {
  return CreateOpenSeekWriter(logger, status, path, out, codes, kBehindBlockBytes, CMcFileWriter::Writing::Behind);
}
