/*
 * Serves ranges of minimum and maximum points from a cache file. Open checks the header and keeps
 * it, and GetData then maps each point to its chunk and has LoadChunk fetch that chunk when it is
 * not the one in memory. A set header_ is the sign that the reader is open, so it is stored only
 * after all checks have passed. Neighbouring requests are cheap, while jumping between chunks
 * reads the file again each time.
 */
#include "JovFilePlayer/timeline/waveform/CWaveformReader.h"

#include <algorithm>
#include <cerrno>

namespace {

bool ReadValues(const WaveformFile& file, std::uint64_t offset, std::vector<std::int16_t>& values) {
  // The caller sizes the list beforehand, and that size decides how many bytes are read.
  std::vector<std::uint8_t> bytes(values.size() * 2);
  if (!file.ReadAt(offset, bytes.data(), bytes.size())) return false;
  // The low byte comes first, and the cast through 16 bits restores the sign: FE FF becomes -2.
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return true;
}

}  // namespace

CWaveformReader::CWaveformReader(IJovLogWriter* log) : log_(log) {}

bool CWaveformReader::Open(const std::wstring& cachePath) {
  CAutoLock held(&lock_);
  // Close takes the same lock again, so the lock has to be re-entrant. Closing first also drops
  // the chunk of the previous file, whose index could match one in the new file.
  Close();
  const int error = file_.Open(cachePath, WaveformFile::Mode::Read);
  if (error != 0) {
    log_.Error(L"Cannot open cache file");
    return false;
  }
  std::uint8_t bytes[kWaveformHeaderSize];
  if (!file_.ReadAt(0, bytes, sizeof bytes)) {
    log_.Error(L"Failed to read file header. err : %d", errno);
    Close();
    return false;
  }
  auto header = std::make_unique<WAVEFORM_CACHE_HEADER>(ParseHeader(bytes));
  // Magic and version are tested ahead of the general check, so that a foreign file or another
  // version gets its own message.
  if (!HasWaveformMagic(*header)) {
    const std::wstring found(header->magic.begin(), header->magic.end());
    log_.Error(L"Invalid file format: expected FOURCC %s, got %s", L"YLFC", found.c_str());
    Close();
    return false;
  }
  if (header->version != kWaveformCacheVersion) {
    log_.Error(L"Unsupported version: expected %u, got %u", kWaveformCacheVersion, header->version);
    Close();
    return false;
  }
  if (!IsSaneHeader(*header)) {
    log_.Error(L"Invalid cache file header");
    Close();
    return false;
  }
  header_ = std::move(header);
  log_.Debug(L"Waveform cache file opened successfully: %s", cachePath.c_str());
  return true;
}

void CWaveformReader::Close() {
  CAutoLock held(&lock_);
  header_.reset();
  file_.Close();
  // Chunk numbers are unsigned 32-bit values and the index is a signed 64-bit one, so -1 can never
  // match a chunk.
  cachedIndex_ = -1;
  cached_.clear();
}

bool CWaveformReader::IsComplete() {
  CAutoLock held(&lock_);
  // A cache with no chunks at all counts as complete. The answer reflects the header as read by
  // Open.
  return header_ && header_->completedChunks == WaveformTotalChunks(*header_);
}

std::unique_ptr<WAVEFORM_CACHE_HEADER> CWaveformReader::GetHeader() {
  CAutoLock held(&lock_);
  return header_ ? std::make_unique<WAVEFORM_CACHE_HEADER>(*header_) : nullptr;
}

bool CWaveformReader::GetData(std::uint32_t first, std::uint32_t count, std::vector<WAVEFORM_CHANNEL_DATA>& out) {
  CAutoLock held(&lock_);
  if (!header_) {
    log_.Error(L"Cache file is not open");
    return false;
  }
  out.assign(header_->channels,
             WAVEFORM_CHANNEL_DATA{std::vector<std::int16_t>(count, 0), std::vector<std::int16_t>(count, 0)});
  // The sum is made in 64 bits, as first and count together may pass the 32-bit range. A range
  // wholly past the last point runs no loop and gives zeros with true.
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{first} + count, header_->totalPoints);
  std::size_t slot = 0;
  for (std::uint64_t p = first; p < end; ++p) {
    const auto chunk = static_cast<std::uint32_t>(p / kWaveformPointsPerChunk);
    // Points copied before the failure stay in out, so its content is partial when the result is
    // false.
    if (chunk != cachedIndex_ && !LoadChunk(chunk)) return false;
    const auto i = static_cast<std::size_t>(p % kWaveformPointsPerChunk);
    if (cached_.empty() || i >= cached_[0].minValues.size()) continue;
    for (std::uint32_t c = 0; c < header_->channels; ++c) {
      out[c].minValues[slot] = cached_[c].minValues[i];
      out[c].maxValues[slot] = cached_[c].maxValues[i];
    }
    ++slot;
  }
  return true;
}

bool CWaveformReader::LoadChunk(std::uint32_t index) {
  if (index >= header_->completedChunks) return false;
  const std::uint64_t offset = WaveformChunkOffset(*header_, index);
  std::uint8_t bytes[kWaveformChunkHeaderSize];
  if (!file_.ReadAt(offset, bytes, sizeof bytes)) {
    log_.Debug(L"Failed to read chunk %u header. err : %d", index, errno);
    return false;
  }
  const WAVEFORM_CHUNK_HEADER chunk = ParseChunkHeader(bytes);
  // The point count sizes the reads: a lying chunk header is not followed.
  if (!IsSaneChunkHeader(*header_, chunk, index)) {
    log_.Error(L"Invalid header of chunk %u", index);
    return false;
  }
  // The chunk is gathered in a local list and moved over only when complete. A failed read thus
  // leaves the cached chunk and its index as a matching pair.
  std::vector<WAVEFORM_CHANNEL_DATA> data(header_->channels);
  // With 2 channels of 100 points, the minimums start at 0 and 200 bytes from here and the
  // maximums at 400 and 600.
  std::uint64_t at = offset + kWaveformChunkHeaderSize;
  for (std::uint32_t c = 0; c < header_->channels; ++c) {
    data[c].minValues.resize(chunk.points);
    if (!ReadValues(file_, at, data[c].minValues)) {
      log_.Error(L"Failed to read min values for chunk %u channel %u", index, c);
      return false;
    }
    at += std::uint64_t{chunk.points} * 2;
  }
  for (std::uint32_t c = 0; c < header_->channels; ++c) {
    data[c].maxValues.resize(chunk.points);
    if (!ReadValues(file_, at, data[c].maxValues)) {
      log_.Error(L"Failed to read max values for chunk %u channel %u", index, c);
      return false;
    }
    at += std::uint64_t{chunk.points} * 2;
  }
  cached_ = std::move(data);
  cachedIndex_ = index;
  return true;
}
