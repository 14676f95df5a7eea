#pragma once
// Reads a waveform cache point range by point range, keeping one chunk in
// memory. It trusts only the completed-chunk count of the header it read at
// Open, so it never reads a chunk the writer is still appending; reopen to
// see newer chunks. Header and chunk headers are checked before they give
// any offset or size.
//
// Threads: every method takes the reader's lock; the resampler and the UI
// thread may share one reader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/timeline/waveform/WaveformCacheFormat.h"
#include "JovFilePlayer/timeline/waveform/WaveformFile.h"
#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"

class CWaveformReader {
 public:
  explicit CWaveformReader(IJovLogWriter* log);

  [[nodiscard]] bool Open(const std::wstring& cachePath);
  void Close();
  bool IsComplete();
  // count values per channel from point first on; points the cache does not
  // hold stay 0. False when a needed chunk could not be read.
  [[nodiscard]] bool GetData(std::uint32_t first, std::uint32_t count, std::vector<WAVEFORM_CHANNEL_DATA>& out);
  // A copy of the loaded header, or none.
  std::unique_ptr<WAVEFORM_CACHE_HEADER> GetHeader();

 private:
  [[nodiscard]] bool LoadChunk(std::uint32_t index);

  CJovLog log_;
  CCritSec lock_;
  WaveformFile file_;
  std::unique_ptr<WAVEFORM_CACHE_HEADER> header_;
  std::int64_t cachedIndex_ = -1;
  std::vector<WAVEFORM_CHANNEL_DATA> cached_;
};
