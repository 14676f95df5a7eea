/*
 * Turns the sound of a movie into a cache file of minimum and maximum points, one pair per channel
 * for each hundredth of a second. Create, Resume and Regrow differ in how they settle the header
 * and the first chunk to write, and then share WriteChunks, which has ProcessChunk read, reduce,
 * hash and store one chunk at a time. The header fixes the offsets and sizes, so it has to be
 * complete before the first chunk. The buffers are members that the next chunk overwrites, so one
 * object cannot work on two chunks at once.
 */
#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "JovFilePlayer/services/fileutil/CHashSHA256.h"
#include "JovFilePlayer/timeline/waveform/ConvertToInt16Channels.h"
#include "JovFilePlayer/timeline/waveform/StereoExtremes16.h"
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"
#include "JovFilePlayer/timeline/waveform/WaveformFile.h"
#include "platform/com/Result.h"

namespace {

constexpr DWORD kStandBackMs = 3000;
constexpr auto kPassLength = std::chrono::milliseconds(1000);
constexpr INT kReadRequestSamples = 1000;

// These are the widths ConvertToInt16Channels has a case for. Audio of another width is not read
// at all, and its points come out as 0.
bool IsKnownSampleWidth(std::uint32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// The values, 2 bytes each and little-endian, in place of what bytes held.
void ToLittleEndian(const std::vector<std::int16_t>& values, std::vector<std::uint8_t>& bytes) {
  bytes.resize(values.size() * 2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Going through the unsigned type makes the shift below bring in zero bits for negative values
    // too: -2 becomes 0xFFFE and is stored as FE FF.
    const auto raw = static_cast<std::uint16_t>(values[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(raw & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(raw >> 8);
  }
}

// A loop the compiler turns into vector minimums and maximums.
std::pair<std::int16_t, std::int16_t> Extremes(const std::vector<std::int16_t>& values) {
  // The list must not be empty. Starting from its first value rather than 0 matters when the
  // signal stays on one side: 5 and 7 give a minimum of 5.
  std::int16_t lo = values.front();
  std::int16_t hi = values.front();
  for (const std::int16_t value : values) {
    lo = std::min(lo, value);
    hi = std::max(hi, value);
  }
  return {lo, hi};
}

}  // namespace

CWaveformCacheWriter::CWaveformCacheWriter(IJovLogWriter* log, IRovaTimeLineFilePlayer* player)
    : log_(log), player_(player) {}

HRESULT CWaveformCacheWriter::BuildHeader(const std::wstring& moviePath, IRovaFileReader* reader,
                                          WAVEFORM_CACHE_HEADER& header) {
  header = WAVEFORM_CACHE_HEADER();
  platform::ComPtr<IRovaAudioInfo> info;
  // A null reader is turned into an error code here. A call that succeeds but hands out no object
  // ends as E_FAIL below, so the caller does not take it for success.
  const HRESULT hr = reader ? reader->GetAudioInfo(info.ReleaseAndGetAddressOf()) : E_POINTER;
  if (FAILED(hr) || !info) {
    log_.Error(L"failed to get audio info from source file : %s", moviePath.c_str());
    return FAILED(hr) ? hr : E_FAIL;
  }
  const INT rate = info->GetSamplesPerSec();
  const INT channels = info->GetChannels();
  const INT bits = info->GetBitsPerSample();
  // Without a rate there are no points to count, and without channels no
  // values: such a movie has no waveform.
  if (rate <= 0 || channels < 1 || channels > static_cast<INT>(kWaveformMaxChannels) || bits <= 0) {
    log_.Error(L"failed to get audio info from source file : %s", moviePath.c_str());
    return E_FAIL;
  }
  header.samplesPerSec = static_cast<std::uint32_t>(rate);
  header.channels = static_cast<std::uint32_t>(channels);
  header.bitsPerSample = static_cast<std::uint32_t>(bits);
  INT64 length = 0;
  // An unknown length counts as 0 samples instead of failing. A negative one must not reach the
  // cast below, where -1 would become the largest 64-bit count.
  if (FAILED(reader->GetAudioLength(&length)) || length < 0) length = 0;
  header.totalSamples = static_cast<std::uint64_t>(length);
  header.totalPoints = WaveformTotalPoints(header.totalSamples, header.samplesPerSec);
  header.completedChunks = 0;

  WaveformFile movie;
  const int error = movie.Open(moviePath, WaveformFile::Mode::Read);
  if (error != 0) {
    log_.Error(L"Cannot open file. err : %d", error);
    return E_FAIL;
  }
  if (!movie.Size(header.sourceFileSize)) {
    log_.Error(L"Failed to get source file size");
    return E_FAIL;
  }
  // A movie shorter than the limit is hashed whole. The minimum is taken in 64 bits, before the
  // cast, so that a large file size is not cut down first.
  const std::vector<std::uint8_t> digest = HashSourceFileHead(
      log_.Get(), moviePath,
      static_cast<std::size_t>(std::min<std::uint64_t>(header.sourceFileSize, kWaveformSourceHashBytes)));
  // The copy below takes its length from the digest, so a digest of another size would overrun the
  // field or leave part of it unset.
  if (digest.size() != header.sourceHash.size()) {
    log_.Error(L"Source file hash calculation failed or invalid size");
    return E_FAIL;
  }
  std::copy(digest.begin(), digest.end(), header.sourceHash.begin());
  return S_OK;
}

// On success the file stays open for reading and writing, and the caller goes on with the same
// handle to truncate and append.
HRESULT CWaveformCacheWriter::ReadStoredHeader(const std::wstring& cachePath, WaveformFile& file,
                                               WAVEFORM_CACHE_HEADER& header) {
  const int error = file.Open(cachePath, WaveformFile::Mode::ReadWrite);
  if (error != 0) {
    log_.Error(L"Cannot open existing cache file : %s, err : %d", cachePath.c_str(), error);
    return E_FAIL;
  }
  std::uint8_t bytes[kWaveformHeaderSize];
  if (!file.ReadAt(0, bytes, sizeof bytes)) {
    log_.Error(L"Failed to read file header from cache : %s", cachePath.c_str());
    return E_FAIL;
  }
  header = ParseHeader(bytes);
  // The file may have changed since it was checked: continue only a header
  // whose offsets can be trusted.
  if (!IsSaneHeader(header)) {
    log_.Error(L"Invalid cache file header : %s", cachePath.c_str());
    return E_FAIL;
  }
  log_.Debug(L"Starting resume processing. Total points: %llu, Total chunks: %u, Completed chunks: %u",
             static_cast<unsigned long long>(header.totalPoints), WaveformTotalChunks(header), header.completedChunks);
  return S_OK;
}

// The cache is truncated before the header is built, so old content is gone even when the movie
// turns out to have no usable audio. The header goes to disk with a count of 0 before any chunk
// follows it.
HRESULT CWaveformCacheWriter::Create(const std::wstring& moviePath, const std::wstring& cachePath,
                                     IRovaFileReader* reader, platform::Event* stop) {
  WaveformFile file;
  const int error = file.Open(cachePath, WaveformFile::Mode::CreateTruncate);
  if (error != 0) {
    log_.Error(L"Cannot create cache file : %s. err : %d", cachePath.c_str(), error);
    return E_FAIL;
  }
  WAVEFORM_CACHE_HEADER header;
  const HRESULT hr = BuildHeader(moviePath, reader, header);
  if (FAILED(hr)) return hr;
  const auto bytes = SerializeHeader(header);
  if (!file.WriteAt(0, bytes.data(), bytes.size())) {
    log_.Error(L"Failed to write file header");
    return E_FAIL;
  }
  log_.Info(L"Starting processing. Total points: %llu, Total chunks: %u",
            static_cast<unsigned long long>(header.totalPoints), WaveformTotalChunks(header));
  return WriteChunks(file, header, 0, reader, stop);
}

HRESULT CWaveformCacheWriter::Resume(const std::wstring& cachePath, IRovaFileReader* reader, platform::Event* stop) {
  WaveformFile file;
  WAVEFORM_CACHE_HEADER header;
  HRESULT hr = ReadStoredHeader(cachePath, file, header);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaAudioInfo> info;
  hr = reader ? reader->GetAudioInfo(info.ReleaseAndGetAddressOf()) : E_POINTER;
  // The stored channels and width size the PCM buffer, while GetAudioBuffer is told only a number
  // of samples. A reader with wider frames would write past the buffer, so the audio format has to
  // match before any chunk is read.
  if (FAILED(hr) || !info || static_cast<std::uint32_t>(info->GetChannels()) != header.channels ||
      static_cast<std::uint32_t>(info->GetSamplesPerSec()) != header.samplesPerSec ||
      static_cast<std::uint32_t>(info->GetBitsPerSample()) != header.bitsPerSample) {
    log_.Error(L"Cache file does not match the audio of its movie : %s", cachePath.c_str());
    return E_FAIL;
  }
  // Whatever lies past the counted chunks is an unfinished chunk.
  if (!file.Truncate(WaveformFileSize(header, header.completedChunks))) {
    log_.Error(L"Failed to set file pointer to end of cache file");
    return E_FAIL;
  }
  return WriteChunks(file, header, header.completedChunks, reader, stop);
}

// Keeps the chunks that still hold for a movie whose content has changed, and writes the rest anew
// under a fresh header. With 5 counted chunks and the same audio format, chunks 0 to 3 stay and
// work starts again at chunk 4.
HRESULT CWaveformCacheWriter::Regrow(const std::wstring& moviePath, const std::wstring& cachePath,
                                     IRovaFileReader* reader, platform::Event* stop) {
  WaveformFile file;
  WAVEFORM_CACHE_HEADER old;
  HRESULT hr = ReadStoredHeader(cachePath, file, old);
  if (FAILED(hr)) return hr;
  WAVEFORM_CACHE_HEADER header;
  hr = BuildHeader(moviePath, reader, header);
  if (FAILED(hr)) return hr;
  // The last counted chunk may have covered the movie's end as it was then.
  std::uint32_t first = old.completedChunks > 0 ? old.completedChunks - 1 : 0;
  // Other audio, or a movie that shrank, shares nothing with the old points.
  if (header.channels != old.channels || header.samplesPerSec != old.samplesPerSec ||
      header.bitsPerSample != old.bitsPerSample)
    first = 0;
  // A movie that is now shorter may have fewer chunks than were kept: with first at 4 and a new
  // total of 2, the count must drop to 2.
  first = std::min(first, WaveformTotalChunks(header));
  header.completedChunks = first;
  const auto bytes = SerializeHeader(header);
  // The lowered count is written before the file is cut. In the other order, an interruption
  // between the two would leave a header counting chunks that are gone.
  if (!file.WriteAt(0, bytes.data(), bytes.size())) {
    log_.Error(L"Failed to write file header");
    return E_FAIL;
  }
  if (!file.Truncate(WaveformChunkOffset(header, first)))
    log_.Warn(L"SetEndOfFile failed. Trailing obsolete data may remain.");
  return WriteChunks(file, header, first, reader, stop);
}

// A changed frame counts as activity even while the player is not playing, as when the user
// scrubs. The new frame is remembered, so one move causes one pause and not an endless row of
// them.
bool CWaveformCacheWriter::ShouldStandBack(INT& lastFrame) {
  if (!player_) return false;
  INT frame = -1;
  if (SUCCEEDED(player_->GetCurrentFrame(&frame)) && frame != lastFrame) {
    lastFrame = frame;
    return true;
  }
  PlayState state = PlayState_Stopped;
  return SUCCEEDED(player_->GetPlayState(&state)) && state == PlayState_Playing;
}

HRESULT CWaveformCacheWriter::WriteChunks(WaveformFile& file, WAVEFORM_CACHE_HEADER& header, std::uint32_t first,
                                          IRovaFileReader* reader, platform::Event* stop) {
  INT lastFrame = -1;
  // Taking the present frame as the start keeps a player that merely rests on some frame from
  // looking as if it had just moved.
  if (player_ && FAILED(player_->GetCurrentFrame(&lastFrame))) lastFrame = -1;
  auto passStart = std::chrono::steady_clock::now();
  const std::uint32_t total = WaveformTotalChunks(header);
  std::uint32_t k = first;
  while (k < total) {
    if (stop && stop->Wait(0) == WAIT_OBJECT_0) {
      log_.Info(L"Processing cancelled at chunk %u", k);
      return E_ABORT;
    }
    if (ShouldStandBack(lastFrame)) {
      // Waiting on the stop event instead of sleeping lets a cancel cut the pause short.
      if (stop) stop->Wait(kStandBackMs);
      // The pause must not use up the working time of the pass. The loop then starts over without
      // advancing k, so the stop event and the player are asked again before chunk k.
      passStart = std::chrono::steady_clock::now();
      continue;
    }
    const HRESULT hr = ProcessChunk(file, WaveformChunkOffset(header, k), header, k, reader);
    if (FAILED(hr)) return hr;
    ++k;
    // These are the little-endian bytes of the completed count, rewritten in place inside the
    // header: 258 gives 02 01 00 00. Since k is already raised, it is the number of chunks written
    // and not the index of the last one.
    const std::uint8_t count[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                                   static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
    if (!file.WriteAt(32, count, sizeof count)) {
      log_.Error(L"Failed to write chunk count");
      return E_FAIL;
    }
    std::uint64_t size = 0;
    (void)file.Size(size);  // only logged
    log_.Debug(L"Number of written chunk %u, current file size is %I64d", k, static_cast<long long>(size));
    header.completedChunks = k;
    // The time is looked at only after a chunk is written and counted, so a pass that gets to work
    // adds at least one chunk however slow the movie is. If the last chunk runs over, the result
    // is still E_ABORT, and the next Resume finds nothing left and returns S_OK.
    if (std::chrono::steady_clock::now() - passStart > kPassLength) {
      log_.Debug(L"Waveform processing has been terminated due to a timeout.");
      return E_ABORT;
    }
  }
  return S_OK;
}

// Reads the chunk's PCM in portions, reduces each window of samples to one minimum and maximum per
// channel, then hashes and writes the result. The sizes come from the header alone and not from
// what the reader delivers.
HRESULT CWaveformCacheWriter::ProcessChunk(const WaveformFile& file, std::uint64_t offset,
                                           const WAVEFORM_CACHE_HEADER& header, std::uint32_t index,
                                           IRovaFileReader* reader) {
  const std::uint32_t points = WaveformChunkPoints(header, index);
  const double step = header.samplesPerSec / 100.0;
  WAVEFORM_CHUNK_HEADER chunk;
  chunk.index = index;
  // The position is worked out from the index each time, so a fractional step does not add up a
  // rounding error from chunk to chunk.
  chunk.firstSample = static_cast<std::uint64_t>(static_cast<double>(index) * kWaveformPointsPerChunk * step);
  chunk.sampleCount = static_cast<std::uint64_t>(points * step);
  chunk.points = points;

  const std::size_t samples = static_cast<std::size_t>(chunk.sampleCount);
  const std::uint32_t width = IsKnownSampleWidth(header.bitsPerSample) ? header.bitsPerSample / 8 : 0;
  const std::size_t frameBytes = std::size_t{header.channels} * width;
  // Resizing does not clear what the previous chunk left here, so the part that the reads do not
  // reach has to be overwritten afterwards.
  pcm_.resize(samples * frameBytes);
  std::size_t done = 0;
  if (width != 0) {
    while (done < samples) {
      // A chunk of 2500 samples is asked for as 1000, 1000 and 500.
      const INT ask = static_cast<INT>(std::min<std::size_t>(samples - done, kReadRequestSamples));
      INT delivered = 0;
      const HRESULT hr = reader->GetAudioBuffer(static_cast<INT64>(chunk.firstSample + done),
                                                pcm_.data() + done * frameBytes, ask, &delivered, 0);
      // A failed read does not fail the chunk: the samples already delivered are kept, and the
      // chunk is still written and counted.
      if (FAILED(hr)) {
        log_.Warn(L"Failed to read audio buffer for chunk %u", index);
        break;
      }
      // The clamp keeps done within the buffer whatever count comes back. A short delivery ends
      // the reading, which also rules out looping forever on a reader that delivers 0.
      done += static_cast<std::size_t>(std::clamp(delivered, 0, ask));
      if (delivered < ask) break;
    }
  }
  // Whatever was not read is silence.
  std::fill(pcm_.begin() + static_cast<std::ptrdiff_t>(done * frameBytes), pcm_.end(), std::uint8_t{0});
  points_.resize(header.channels);
  // Both lists start at 0 because the loop below skips points without samples, which would
  // otherwise keep values from the previous chunk.
  for (WAVEFORM_CHANNEL_DATA& channel : points_) {
    channel.minValues.assign(points, 0);
    channel.maxValues.assign(points, 0);
  }
  // At 11025 samples per second the step is 110.25 and the window 110. Point 3 starts at 330 and
  // point 4 at 441, so starts follow the exact step while the window stays whole. Below 100
  // samples per second the window is 0 and the points stay 0.
  const auto window = static_cast<std::size_t>(step);
  for (std::uint32_t j = 0; j < points; ++j) {
    const auto start = static_cast<std::size_t>(j * step);
    if (start >= samples) continue;
    const std::size_t count = std::min(samples - start, window);
    if (count == 0) continue;
    // The most direct case: the extremes are taken straight from the interleaved bytes, decoded as
    // the general path would, without splitting the channels first.
    if (header.bitsPerSample == 16 && header.channels == 2) {
      const StereoExtremes extremes = StereoExtremes16(pcm_.data() + start * frameBytes, count);
      for (std::size_t c = 0; c < 2; ++c) {
        points_[c].minValues[j] = extremes.lo[c];
        points_[c].maxValues[j] = extremes.hi[c];
      }
      continue;
    }
    // Window by window, so that the values are still in the processor's
    // cache when their extremes are taken.
    ConvertToInt16Channels(pcm_.data() + start * frameBytes, count, header.channels, header.bitsPerSample,
                           windowValues_);
    for (std::uint32_t c = 0; c < header.channels; ++c) {
      const auto [lo, hi] = Extremes(windowValues_[c]);
      points_[c].minValues[j] = lo;
      points_[c].maxValues[j] = hi;
    }
  }
  // The hash is part of the chunk header, which is written ahead of the values, so it has to be
  // ready before WriteChunk.
  const HRESULT hr = HashChunk(points_, chunk);
  if (FAILED(hr)) return hr;
  return WriteChunk(file, offset, chunk, points_);
}

// The digest covers the minimums and then the maximums of one channel before the next channel.
// WriteChunk stores all minimums first, so for stereo, hashing the stored values in file order
// gives a different digest.
HRESULT CWaveformCacheWriter::HashChunk(const std::vector<WAVEFORM_CHANNEL_DATA>& data, WAVEFORM_CHUNK_HEADER& chunk) {
  CHashSHA256 hash(log_.Get());
  for (const WAVEFORM_CHANNEL_DATA& channel : data) {
    for (const std::vector<std::int16_t>* values : {&channel.minValues, &channel.maxValues}) {
      ToLittleEndian(*values, bytes_);
      hash.HashData(bytes_.data(), static_cast<ULONG>(bytes_.size()));
    }
  }
  const std::vector<BYTE> digest = hash.GetDigest();
  if (digest.size() != chunk.hash.size()) {
    log_.Error(L"Chunk hash calculation failed or invalid size");
    return E_FAIL;
  }
  std::copy(digest.begin(), digest.end(), chunk.hash.begin());
  return S_OK;
}

// Lays out the header, the minimums of all channels, then the maximums of all channels.
// CWaveformReader::LoadChunk walks the same order, so the two must change together.
HRESULT CWaveformCacheWriter::WriteChunk(const WaveformFile& file, std::uint64_t offset,
                                         const WAVEFORM_CHUNK_HEADER& chunk,
                                         const std::vector<WAVEFORM_CHANNEL_DATA>& data) {
  const auto head = SerializeChunkHeader(chunk);
  if (!file.WriteAt(offset, head.data(), head.size())) {
    log_.Error(L"Failed to write chunk header");
    return E_FAIL;
  }
  offset += head.size();
  for (std::size_t c = 0; c < data.size(); ++c) {
    ToLittleEndian(data[c].minValues, bytes_);
    if (!file.WriteAt(offset, bytes_.data(), bytes_.size())) {
      log_.Error(L"Channel %d min values write error", static_cast<int>(c));
      return E_FAIL;
    }
    offset += bytes_.size();
  }
  for (std::size_t c = 0; c < data.size(); ++c) {
    ToLittleEndian(data[c].maxValues, bytes_);
    if (!file.WriteAt(offset, bytes_.data(), bytes_.size())) {
      log_.Error(L"Channel %d max values write error", static_cast<int>(c));
      return E_FAIL;
    }
    offset += bytes_.size();
  }
  return S_OK;
}
