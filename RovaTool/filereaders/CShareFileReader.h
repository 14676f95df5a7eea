#pragma once

#include <memory>
#include <string>

#include "RovaGenericFileReader.h"
#include "common/files/FileAccess.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

// Reads a file on a share that is not mounted through the process's SMB
// session. A read that no block holds and that does not go on where the
// read before it ended (a demuxer looking at a header, an index) fetches
// only its own bytes, straight into the caller's buffer, as does a read of
// a block or more. A read that goes on where the one before it ended takes
// a block of 1 MiB that begins where it needs it, so a run of small reads
// in order costs one request a block; blocks read in order have the block
// after them fetched by the share layer meanwhile, so a sequential read
// waits for the network only when it outruns it. A failed read delivers
// nothing and leaves the position where it was.
class CShareFileReader final : public platform::ComObject<IRovaGenericFileReader> {
 public:
  static constexpr INT64 kBlockSize = 0x100000;

  [[nodiscard]] static HRESULT Create(IRovaGenericFileReader** out, IRovaLogger* logger);

  explicit CShareFileReader(IRovaLogger* logger);
  ~CShareFileReader() override;

  HRESULT Open(const wchar_t* path) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept override;
  HRESULT Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept override;
  INT64 GetFilePosition() noexcept override;
  INT64 GetFileSize() noexcept override;
  HRESULT GetLastModifiedTime(SYSTEMTIME* time) noexcept override;

 private:
  struct Block {
    INT64 start = -1;
    INT64 size = 0;

    INT64 End() const noexcept { return start + size; }
    bool Holds(INT64 position) const noexcept { return start >= 0 && position >= start && position < End(); }
  };

  // Makes a block that holds the position the current one; 0 or the read's
  // error.
  int TakeBlock(INT64 position);
  void CloseFile();

  CRovaLog log_;
  CCritSec lock_;
  std::unique_ptr<ReadableFile> file_;
  INT64 size_ = 0;
  timespec modified_{};
  INT64 position_ = 0;
  // Where the last read that succeeded ended, or -1.
  INT64 readEnd_ = -1;
  Block block_;
  // The block's bytes (kBlockSize), kept from one block to the next: a
  // fresh megabyte for every block would cost its page faults on every read.
  std::unique_ptr<BYTE[]> blockBytes_;
};
