/*
 * Reads PCM and 32-bit float WAV files without decoding: samples go from the data chunk straight
 * into the cache. Parse checks the header, finds the data chunk and fixes its offset, block size
 * and frame count, on which all later reads depend. A read that the cache cannot serve calls
 * FillCache, which loads about a second of audio around the request, placed according to the
 * direction of play.
 */
#include "RovaReader/audio/CWavReader.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "RovaReader/audio/AudioReaderFactory.h"
#include "RovaReader/audio/RiffChunks.h"
#include "common/log/UrlForLog.h"

namespace {

constexpr size_t kHeaderWindowBytes = 65536;
// One second of audio, the least a cache fill reads, within this bound.
constexpr INT64 kMaxSecondBytes = 8 * 1024 * 1024;

// No event means that the operation cannot be cancelled; the zero timeout polls without waiting.
bool IsSet(platform::Event* cancel) { return cancel && cancel->Wait(0) == WAIT_OBJECT_0; }

}  // namespace

HRESULT CWavReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return CreateAudioReader<CWavReader>(out, logger, L"CWavReader");
}

HRESULT CWavReader::OpenAudioFile(const wchar_t* path, UINT, platform::Event* cancel) {
  Log().Info(L"CWavReader::OpenAudioFile(%s)", PathForLog(path).c_str());
  if (FAILED(file_.Open(path))) {
    Log().Error(L"file open failed.");
    return E_FAIL;
  }
  return Parse(cancel);
}

HRESULT CWavReader::Parse(platform::Event* cancel) {
  std::vector<BYTE> window(kHeaderWindowBytes);
  size_t read = 0;
  if (!file_.Seek(0) || !file_.Read(window.data(), window.size(), &read)) return E_FAIL;
  // Cut to what was really read, so that a file shorter than the window is not parsed as if zeros
  // followed it.
  window.resize(read);
  if (IsSet(cancel)) {
    Log().Info(L"mfimportFileOpenW() cancelled");
    return E_ABORT;
  }
  WaveHeader header{};
  switch (ParseWaveHeader(window, &header)) {
    case WaveHeaderStatus::NotRiffWave:
      Log().Error(L"no riff chunk or riff chunk is not wave");
      return E_FAIL;
    case WaveHeaderStatus::NoFormatChunk:
      Log().Error(L"fmt chunk not found");
      return E_FAIL;
    case WaveHeaderStatus::Ok:
      break;
  }
  const WaveFormatRecord& format = header.format;
  switch (CheckWaveFormat(format)) {
    case WaveFormatStatus::NotPcm:
      Log().Error(L"format tag is not PCM. (%d)", static_cast<INT>(format.formatTag));
      return E_FAIL;
    case WaveFormatStatus::Invalid:
      Log().Error(L"invalid wave format. nSamplesPerSec : %d, wBitsPerSample : %d, nChannels : %d",
                  static_cast<INT>(format.samplesPerSec), static_cast<INT>(format.bitsPerSample),
                  static_cast<INT>(format.channels));
      return E_FAIL;
    case WaveFormatStatus::FloatNot32Bit:
      Log().Error(L"invalid wave format. Floating-point audio supports only 32-bit. wBitsPerSample : %d",
                  static_cast<INT>(format.bitsPerSample));
      return E_FAIL;
    case WaveFormatStatus::Integer32Bit:
      Log().Error(L"invalid wave format. 32-bit integer data types are not supported");
      return E_FAIL;
    case WaveFormatStatus::Ok:
      break;
  }

  INT64 dataOffset = 0;
  DWORD dataSize = 0;
  // Fetches the 8 bytes that open a RIFF chunk, its id and size. It takes a file offset, so the
  // data chunk may lie beyond the window read above.
  const auto readHeader = [this](INT64 offset, BYTE* bytes) {
    if (!file_.Seek(offset)) {
      Log().Error(L"file seek failed. file might be broken");
      return false;
    }
    size_t got = 0;
    // Fewer than 8 bytes count as a broken file, because a partial header gives no usable size.
    if (!file_.Read(bytes, 8, &got) || got != 8) {
      Log().Error(L"chunk read error. file might be broken");
      return false;
    }
    return true;
  };
  switch (FindDataChunk(
      header.nextChunk, readHeader, [cancel] { return IsSet(cancel); }, &dataOffset, &dataSize)) {
    case DataChunkStatus::ReadError:
      return E_FAIL;
    case DataChunkStatus::Cancelled:
      Log().Info(L"mfimportFileOpenW() cancelled");
      return E_ABORT;
    case DataChunkStatus::TooManyChunks:
      Log().Error(L"data chunk not found in the first %d chunks", kMaxChunksBeforeData);
      return E_FAIL;
    case DataChunkStatus::Found:
      break;
  }

  HRESULT hr = SetAudioFormat(static_cast<INT>(format.samplesPerSec), format.bitsPerSample, format.channels);
  if (FAILED(hr)) return hr;
  // Multiplied in 64 bits and then capped: 300000000 bytes per second would give 2400000000, more
  // than an INT holds.
  const INT64 bitrate = std::min<INT64>(INT64{format.avgBytesPerSec} * 8, std::numeric_limits<INT>::max());
  hr = SetAudioStream(RovaAudio_Pcm, static_cast<INT>(bitrate));
  if (FAILED(hr)) return hr;
  blockAlign_ = format.blockAlign;
  // A chunk that claims more than the file holds ends with the file: what
  // lies beyond the data chunk is never read as samples.
  INT64 fileSize = 0;
  // If the size cannot be read, the file is taken to end where the data starts, and the audio has
  // length 0.
  if (!file_.Size(&fileSize)) fileSize = dataOffset;
  dataOffset_ = dataOffset;
  // The smaller of claimed and present bytes counts, in whole frames: a chunk claiming 1000 bytes
  // with 403 left in the file gives 100 frames of 4 bytes, and the last 3 bytes are dropped.
  dataFrames_ = std::min<INT64>(dataSize, std::max<INT64>(fileSize - dataOffset, 0)) / blockAlign_;
  SetAudioLength(dataFrames_);
  cache_.emplace(blockAlign_);
  return S_OK;
}

void CWavReader::CloseAudioFile() {
  Log().Info(L"CWavReader::CloseAudioFile()");
  file_.Close();
  if (cache_) cache_->Empty();
}

HRESULT CWavReader::ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) {
  if (!cache_) return E_FAIL;
  return cache_->Serve(position, buffer, count, delivered,
                       [this, option](INT64 at, INT wanted) { return FillCache(at, wanted, option != 0); });
}

HRESULT CWavReader::FillCache(INT64 position, INT wanted, bool backwards) {
  // Past the end there is nothing to load. That is a success, not an error, and the caller's
  // buffer keeps its silence.
  if (position >= dataFrames_) {
    cache_->Empty();
    return S_OK;
  }
  // The byte rate comes from the header, so it is capped before it sizes a read, and at least one
  // frame remains. At 176400 bytes per second and 4 bytes a frame this is 44100.
  const INT64 secondFrames =
      std::max<INT64>(std::min<INT64>(AudioFormat()->GetAvgBytesPerSec(), kMaxSecondBytes) / blockAlign_, 1);
  const INT64 frames = std::max<INT64>(wanted, secondFrames);
  // Backwards the window ends at the request, so that the earlier frames
  // asked for next are in it too.
  INT64 start = position;
  // For 1000 frames at 100000 and a window of 44100, loading starts at 56900 and ends at 101000.
  // Near the beginning it starts at 0, and the window then reaches beyond the request.
  if (backwards) start = std::max<INT64>(position - (frames - wanted), 0);
  // Stops at the last whole frame of the data chunk, so chunks that follow it are not loaded as
  // sound.
  const INT64 end = std::min(start + frames, dataFrames_);
  BYTE* bytes = cache_->Prepare(static_cast<size_t>(end - start) * static_cast<size_t>(blockAlign_));
  const INT64 fileOffset = dataOffset_ + start * blockAlign_;
  if (!file_.Seek(fileOffset)) {
    Log().Error(L"wav file seek failed. file pos : %I64d", fileOffset);
    return E_FAIL;
  }
  size_t read = 0;
  if (!file_.Read(bytes, cache_->Capacity(), &read)) {
    Log().Error(L"wav file read failed.");
    return E_FAIL;
  }
  // Passes the bytes really read, so a short read does not mark the unread rest of the window as
  // audio.
  cache_->Fill(start, read);
  return S_OK;
}
