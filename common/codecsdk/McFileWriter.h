#pragma once
// The buffered output file behind a codec-SDK multiplexer: the writer is the
// SDK's buffer-stream record (Stream()), whose callbacks reach the virtual
// operations below. Bytes gather in a byte buffer and go to the file when a
// request no longer fits; a copy of a buffer's worth or more while nothing
// is buffered goes to the file at once, unless written behind. A failed
// write stores its result in the owner's status word, the request answers
// null and the copy 0, so the SDK sees the failure and the owner
// reports it from its next call. The result codes are the caller's:
// the encode engine and the remux engine each have their own set.
// Written behind, full buffers go to the file on a thread of the writer's
// own (common/WriteBehind.h) while the SDK fills the next: a failed write
// then answers from the next buffer handed over, and whatever reads or moves
// within the file (a seek, the output's end, a sync, a flush, the close)
// waits until every handed-over byte is written.
// Threads: the SDK calls from one thread at a time; the status word may be
// read from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TeskLogger.h"
#include "common/engines/ByteBuffer.h"
#include "platform/codecsdk/records/BufferStream.h"
#include "platform/com/ComPtr.h"

class WriteBehind;

struct McFileWriterCodes {
  HRESULT createFailed;
  HRESULT diskFull;
  HRESULT writeFault;
};
constexpr McFileWriterCodes kEncodeFileWriterCodes{platform::ItfError(0x050C), platform::ItfError(0x0510),
                                                   platform::ItfError(0x0506)};
constexpr McFileWriterCodes kRemuxFileWriterCodes{platform::ItfError(0x610F), platform::ItfError(0x6103),
                                                  platform::ItfError(0x6107)};

// Auxiliary-information identifiers the writer answers.
enum McFileWriterAuxInfo : std::uint32_t {
  // 8 bytes out: the end of the output, buffered bytes included.
  McAuxInfo_OutputEnd = 0xF0010,
  // Flushes the file's system buffers.
  McAuxInfo_Sync = 0xF0020,
  McAuxInfo_Split = 0xF0040,
  // A wide-text area out: the output path with its terminator; 0xFFFFFFFF
  // when it does not fit.
  McAuxInfo_FilePath = 0xF00002,
  // 8 bytes in: writes out the buffer, then moves the file position to the
  // value plus the offset argument.
  McAuxInfo_Seek = 0xF00010,
};

class CMcFileWriter {
 public:
  // Milliseconds of a monotonic clock; the writer times its writes with it.
  using Clock = std::function<ULONGLONG()>;

  // logger and status may be null.
  CMcFileWriter(ITeskLogger* logger, std::atomic<HRESULT>* status, const McFileWriterCodes& codes,
                Clock clock = nullptr);
  CMcFileWriter(const CMcFileWriter&) = delete;
  CMcFileWriter& operator=(const CMcFileWriter&) = delete;
  // Writes out what is buffered and closes the file.
  virtual ~CMcFileWriter();

  platform::codecsdk::BufferStream* Stream() { return &stream_; }

  enum class Writing { Inline, Behind };

  // Creates (or truncates) the file with a buffer of bufferSize bytes. The
  // buffer's failure is answered as is; a file that cannot be created gives
  // the code set's createFailed.
  [[nodiscard]] HRESULT Open(const wchar_t* path, INT bufferSize, Writing writing = Writing::Inline);
  // Writes out the buffer, releases it and closes the file; the first
  // failure, also stored in the status word. S_OK when nothing was open.
  [[nodiscard]] HRESULT Close();

  virtual std::uint32_t Usable();
  virtual std::uint8_t* Request(std::uint32_t bytes);
  virtual std::uint32_t Confirm(std::uint32_t bytes);
  virtual std::uint32_t Copy(const std::uint8_t* data, std::uint32_t bytes);
  virtual std::uint32_t ChunkSize();
  virtual std::uint32_t AuxInfo(std::uint32_t offset, std::uint32_t identifier, void* data, std::uint32_t size);
  virtual std::uint32_t Split();
  virtual void Done(int abort);
  // Writes out the buffered bytes (dropped when no file is open).
  [[nodiscard]] virtual HRESULT Flush();
  virtual void Free();
  // The file's size plus the buffered bytes; 0 without an open file.
  virtual INT64 Size() noexcept;

 protected:
  const std::wstring& Path() const { return path_; }

 private:
  // The buffer made to hold bytes.
  [[nodiscard]] HRESULT Grow(std::uint32_t bytes) noexcept;
  [[nodiscard]] bool WriteAll(const std::uint8_t* data, std::size_t bytes);
  // Writes bytes to the file; a failure is logged and stored.
  [[nodiscard]] HRESULT WriteOut(const std::uint8_t* data, std::size_t bytes, bool timed);
  [[nodiscard]] HRESULT WriteBuffered(bool timed);

  platform::codecsdk::BufferStream stream_{};
  platform::ComPtr<ITeskLogger> logger_;
  std::atomic<HRESULT>* status_;
  McFileWriterCodes codes_;
  Clock clock_;
  // The buffer's memory, its size and the bytes filled, kept here so that
  // the SDK's small copies cost no calls into the buffer.
  platform::ComPtr<IByteBuffer> buffer_;
  // Written behind: the block being filled, the writing thread, where the
  // next block goes and where the file ends once all are written.
  std::vector<std::uint8_t> block_;
  std::unique_ptr<WriteBehind> behind_;
  INT64 position_ = 0;
  INT64 end_ = 0;
  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t filled_ = 0;
  INT chunkSize_ = 0;
  std::wstring path_;
  int file_ = -1;
};

// The writer the multiplexers use: the SDK's finishing call leaves the file
// open, so the owner can still ask its size; the owner's Close or the last
// release writes out the rest and closes it.
class CMcSeekFileWriter final : public CMcFileWriter {
 public:
  using CMcFileWriter::CMcFileWriter;
  void Done(int abort) override;
};

// Makes a seek writer on path with a 64 KiB buffer and hands it out in out;
// Open's failure is answered and nothing is handed out.
[[nodiscard]] HRESULT CreateSeekFileWriter(ITeskLogger* logger, std::atomic<HRESULT>* status, const wchar_t* path,
                                           std::shared_ptr<CMcFileWriter>& out,
                                           const McFileWriterCodes& codes = kEncodeFileWriterCodes);
// The same written behind, in 1 MiB buffers of which four are on their way
// to the file at most.
[[nodiscard]] HRESULT CreateWriteBehindFileWriter(ITeskLogger* logger, std::atomic<HRESULT>* status,
                                                  const wchar_t* path, std::shared_ptr<CMcFileWriter>& out,
                                                  const McFileWriterCodes& codes);
