#pragma once
// Writes a movie's waveform cache in passes: each pass adds whole chunks
// for about one second, then ends with E_ABORT, and stands back for three
// seconds whenever the timeline player plays or moves. The completed-chunk
// count in the header is written only after its chunk is on disk, so the
// file is always a header, counted chunks and nothing else (but for a crash
// mid-chunk, which the check rejects).
//
// Threads: one writer per job, used by the waveform worker only.

#include <cstdint>
#include <string>
#include <vector>

#include "JovFilePlayer/timeline/waveform/WaveformCacheFormat.h"
#include "JovLogWriter.h"
#include "RovaFileReader.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class WaveformFile;

class CWaveformCacheWriter {
 public:
  // Both may be null.
  CWaveformCacheWriter(IJovLogWriter* log, IRovaTimeLineFilePlayer* player);

  [[nodiscard]] HRESULT Create(const std::wstring& moviePath, const std::wstring& cachePath, IRovaFileReader* reader,
                               platform::Event* stop);
  [[nodiscard]] HRESULT Resume(const std::wstring& cachePath, IRovaFileReader* reader, platform::Event* stop);
  [[nodiscard]] HRESULT Regrow(const std::wstring& moviePath, const std::wstring& cachePath, IRovaFileReader* reader,
                               platform::Event* stop);

 private:
  [[nodiscard]] HRESULT BuildHeader(const std::wstring& moviePath, IRovaFileReader* reader,
                                    WAVEFORM_CACHE_HEADER& header);
  [[nodiscard]] HRESULT ReadStoredHeader(const std::wstring& cachePath, WaveformFile& file,
                                         WAVEFORM_CACHE_HEADER& header);
  [[nodiscard]] HRESULT WriteChunks(WaveformFile& file, WAVEFORM_CACHE_HEADER& header, std::uint32_t first,
                                    IRovaFileReader* reader, platform::Event* stop);
  bool ShouldStandBack(INT& lastFrame);
  [[nodiscard]] HRESULT ProcessChunk(const WaveformFile& file, std::uint64_t offset,
                                     const WAVEFORM_CACHE_HEADER& header, std::uint32_t index, IRovaFileReader* reader);
  [[nodiscard]] HRESULT HashChunk(const std::vector<WAVEFORM_CHANNEL_DATA>& data, WAVEFORM_CHUNK_HEADER& chunk);
  [[nodiscard]] HRESULT WriteChunk(const WaveformFile& file, std::uint64_t offset, const WAVEFORM_CHUNK_HEADER& chunk,
                                   const std::vector<WAVEFORM_CHANNEL_DATA>& data);

  CJovLog log_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  // Storage that serves chunk after chunk: blocks of a kilobyte or more
  // allocated afresh for each chunk make the allocator sort the decoder's
  // many small blocks again each time, which costs more than the chunk's
  // own work. One chunk's interleaved PCM, one window's values per channel,
  // the chunk's points, and values as they are hashed or written.
  std::vector<std::uint8_t> pcm_;
  std::vector<std::vector<std::int16_t>> windowValues_;
  std::vector<WAVEFORM_CHANNEL_DATA> points_;
  std::vector<std::uint8_t> bytes_;
};
