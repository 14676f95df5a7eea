/*
 * Decides in stages whether a cache may be used, each stage resting on the ones before it.
 * CheckWaveformCacheFile parses the header, compares it with the reader's audio format, walks the
 * counted chunks to the exact end of the file, then hashes the start of the movie and leaves the
 * size comparison to CheckWaveformSource. The first failure ends the check with false. growing is
 * cleared on entry and set only by CheckWaveformSource on its way to true, so it never accompanies
 * a refusal.
 */
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"

#include <algorithm>
#include <cerrno>

#include "JovFilePlayer/services/fileutil/CHashSHA256.h"
#include "JovFilePlayer/timeline/waveform/WaveformFile.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/FileBeingWritten.h"

std::vector<std::uint8_t> HashSourceFileHead(IJovLogWriter* log, const std::wstring& path, std::size_t limit) {
  WaveformFile file;
  if (file.Open(path, WaveformFile::Mode::Read) != 0) return {};
  // The cap of 2 MiB bounds the buffer whatever limit a caller passes.
  std::vector<std::uint8_t> head(std::min(limit, kWaveformSourceHashBytes));
  const long long got = file.ReadSome(0, head.data(), head.size());
  // A file shorter than limit is no error: ReadSome stops at its end, and only the bytes it got
  // are hashed.
  if (got < 0) return {};
  CHashSHA256 hash(log);
  hash.HashData(head.data(), static_cast<ULONG>(got));
  return hash.GetDigest();
}

bool CheckWaveformSource(IJovLogWriter* log, const std::wstring& moviePath, const WAVEFORM_CACHE_HEADER& header,
                         bool& growing) {
  CJovLog out(log);
  growing = false;
  // This comes before any size comparison: the size of a movie still being written is in motion,
  // so the cache is accepted as growing without the movie being opened.
  if (platform::IsFileBeingWritten(moviePath)) {
    growing = true;
    return true;
  }
  WaveformFile movie;
  if (movie.Open(moviePath, WaveformFile::Mode::Read) != 0) {
    out.Error(L"Cannot open source file");
    return false;
  }
  std::uint64_t size = 0;
  if (!movie.Size(size)) {
    out.Error(L"Failed to get source file size");
    return false;
  }
  const auto stored = static_cast<long long>(header.sourceFileSize);
  // With 5000 bytes stored, a movie of 4000 is refused, one of 5000 passes with growing false, and
  // one of 6000 passes with growing true.
  if (size < header.sourceFileSize) {
    out.Error(L"Sourcefile size has changed smaller. last %lld bytes, but found %lld bytes", stored,
              static_cast<long long>(size));
    return false;
  }
  if (size > header.sourceFileSize) {
    out.Info(L"Sourcefile size has changed bigger. expected %lld bytes, but found %lld bytes", stored,
             static_cast<long long>(size));
    growing = true;
  }
  return true;
}

namespace {

// A cache of other audio would be resumed with samples of another shape, or
// drawn with channels the movie does not have.
bool DescribesAudioOf(IRovaFileReader* movie, const WAVEFORM_CACHE_HEADER& header) {
  platform::ComPtr<IRovaAudioInfo> audio;
  // Without a reader, or when it yields no audio info, there is nothing to compare with, and the
  // cache is refused.
  if (!movie || FAILED(movie->GetAudioInfo(audio.ReleaseAndGetAddressOf())) || !audio) return false;
  return static_cast<std::uint32_t>(audio->GetSamplesPerSec()) == header.samplesPerSec &&
         static_cast<std::uint32_t>(audio->GetChannels()) == header.channels &&
         static_cast<std::uint32_t>(audio->GetBitsPerSample()) == header.bitsPerSample;
}

}  // namespace

bool CheckWaveformCacheFile(IJovLogWriter* log, const std::wstring& moviePath, IRovaFileReader* movie,
                            const std::wstring& cachePath, bool& growing) {
  CJovLog out(log);
  growing = false;
  WaveformFile cache;
  const int error = cache.Open(cachePath, WaveformFile::Mode::Read);
  // A missing cache is an ordinary answer and returns without a log line; other open errors are
  // logged.
  if (error == ENOENT) return false;
  if (error != 0) {
    out.Error(L"Cannot open cache file");
    return false;
  }
  std::uint8_t bytes[kWaveformHeaderSize];
  if (!cache.ReadAt(0, bytes, sizeof bytes)) {
    out.Error(L"Failed to read file header");
    return false;
  }
  const WAVEFORM_CACHE_HEADER header = ParseHeader(bytes);
  // IsSaneHeader repeats the magic and version tests. Making them here first lets the log tell a
  // foreign file and another version from a damaged header.
  if (!HasWaveformMagic(header)) {
    out.Error(L"Invalid file FOURCC");
    return false;
  }
  if (header.version != kWaveformCacheVersion) {
    out.Error(L"Unsupported version : %d", static_cast<int>(header.version));
    return false;
  }
  // A header that contradicts itself cannot give offsets to trust.
  if (!IsSaneHeader(header)) {
    out.Error(L"Invalid cache file header");
    return false;
  }
  if (!DescribesAudioOf(movie, header)) {
    out.Error(L"Cache file does not match the audio of its movie");
    return false;
  }
  std::uint64_t fileSize = 0;
  if (!cache.Size(fileSize)) {
    out.Error(L"Failed to get cache file size");
    return false;
  }
  // end is where the next chunk header should start. For two channels it goes from 116 to 116 + 64
  // + 2 x 1000 x 4 = 8180 after one full chunk.
  std::uint64_t end = kWaveformHeaderSize;
  for (std::uint32_t n = 0; n < header.completedChunks; ++n) {
    std::uint8_t chunkBytes[kWaveformChunkHeaderSize];
    if (!cache.ReadAt(end, chunkBytes, sizeof chunkBytes)) {
      out.Error(L"Failed to read chunk %d header. err : %d", static_cast<int>(n), errno);
      return false;
    }
    const WAVEFORM_CHUNK_HEADER chunk = ParseChunkHeader(chunkBytes);
    // The point count must be proved before it moves end, since the next header is read from
    // there.
    if (!IsSaneChunkHeader(header, chunk, n)) {
      out.Error(L"Invalid header of chunk %d", static_cast<int>(n));
      return false;
    }
    // Each point takes 4 bytes per channel, a 16-bit minimum and a 16-bit maximum. The 64-bit
    // factor keeps the product from being computed in 32 bits.
    end += kWaveformChunkHeaderSize + std::uint64_t{header.channels} * chunk.points * 4u;
    if (fileSize < end) {
      out.Error(L"Cache file size is smaller than expected at chunk %d", static_cast<int>(n));
      return false;
    }
  }
  if (fileSize > end) {
    out.Error(L"Cache file size is larger than expected. Expected: %lld, Actual: %lld", static_cast<long long>(end),
              static_cast<long long>(fileSize));
    return false;
  }
  // Only bytes that existed at the stored size are hashed, so growth does not change the digest.
  // With 500,000 bytes stored and 900,000 now, the first 500,000 are compared.
  const std::size_t headBytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(header.sourceFileSize, kWaveformSourceHashBytes));
  const std::vector<std::uint8_t> digest = HashSourceFileHead(log, moviePath, headBytes);
  // The length is tested first because a failed hash gives an empty vector, which std::equal alone
  // would accept as a match.
  if (digest.size() != header.sourceHash.size() ||
      !std::equal(digest.begin(), digest.end(), header.sourceHash.begin())) {
    out.Error(L"Source file has been modified");
    return false;
  }
  return CheckWaveformSource(log, moviePath, header, growing);
}
