/*
 * Mixes interleaved sample frames in place, through a per-output bit mask of source channels that
 * callers can read and replace under a lock. A reader passes what it has just read to
 * ApplyChannelMap, which asks the map for its mode and, when that is not zero, lets Apply rewrite
 * the buffer. Apply takes the sample layout from the audio format, and SampleCodec turns each
 * sample into a double and back, so one averaging loop serves the integer and float widths.
 */
#include "RovaReader/audio/CAudioChannelMap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include "platform/com/Boundary.h"

namespace {

// How one sample is read, averaged and written back: 8-bit samples are
// unsigned around 128, 32-bit ones IEEE floats, the others signed
// little-endian integers.
class SampleCodec {
 public:
  explicit SampleCodec(INT bytes) : bytes_(bytes) {}

  double Read(const BYTE* sample) const {
    if (bytes_ == 1) return sample[0] - 128.0;
    if (bytes_ == 4) {
      float value;
      std::memcpy(&value, sample, sizeof value);
      return value;
    }
    // Little-endian bytes are gathered, then the sign bit is moved to bit 63 and back so the right
    // shift fills in the sign. For two bytes FE FF, raw is 65534, unused is 48 and the result is
    // -2.
    UINT64 raw = 0;
    for (INT i = 0; i < bytes_; ++i) raw |= UINT64{sample[i]} << (8 * i);
    const int unused = 64 - 8 * bytes_;
    return static_cast<double>(static_cast<INT64>(raw << unused) >> unused);
  }

  // The average of count read samples; integers round toward zero.
  void WriteAverage(BYTE* sample, double sum, INT count) const {
    if (bytes_ == 4) {
      const float value = count ? static_cast<float>(sum / count) : 0.0f;
      std::memcpy(sample, &value, sizeof value);
      return;
    }
    // An output with no source chosen gets average 0, which the 8-bit branch stores as 128, its
    // midpoint.
    const INT64 average = count ? static_cast<INT64>(sum) / count : 0;
    if (bytes_ == 1) {
      sample[0] = static_cast<BYTE>(average + 128);
      return;
    }
    for (INT i = 0; i < bytes_; ++i) sample[i] = static_cast<BYTE>(static_cast<UINT64>(average) >> (8 * i));
  }

 private:
  const INT bytes_;
};

}  // namespace

HRESULT CAudioChannelMap::SetChannelMap(const AUDIO_CHANNEL_MAP* map) noexcept {
  if (!map) return E_POINTER;
  CAutoLock hold(&lock_);
  map_ = *map;
  return S_OK;
}

HRESULT CAudioChannelMap::GetChannelMap(AUDIO_CHANNEL_MAP* map) noexcept {
  if (!map) return E_POINTER;
  CAutoLock hold(&lock_);
  *map = map_;
  return S_OK;
}

// Leaves output i with bit i alone, so output 2 gets mask 4 and keeps its own channel.
HRESULT CAudioChannelMap::Reset() noexcept {
  CAutoLock hold(&lock_);
  map_ = {};
  map_.channelCount = format_->GetChannels();
  for (INT i = 0; i < AUDIO_CHANNEL_MAP_OUTPUTS && i < map_.channelCount; ++i)
    map_.sourceBits[i] = static_cast<BYTE>(1u << i);
  return S_OK;
}

INT CAudioChannelMap::GetMode() noexcept {
  CAutoLock hold(&lock_);
  return map_.mode;
}

// Outputs past the eighth have no bits in the map and keep their samples.
HRESULT CAudioChannelMap::Apply(BYTE* samples, INT count) noexcept try {
  if (count <= 0) return S_OK;
  if (!samples) return E_POINTER;
  CAutoLock hold(&lock_);
  if (map_.mode == 0) return S_OK;
  const INT channels = format_->GetChannels();
  // Rounds up to whole bytes, so 20-bit samples count as 3. The limit of 8 below keeps the shifts
  // in SampleCodec within 64 bits.
  const INT bytes = (format_->GetBitsPerSample() + 7) / 8;
  if (channels <= 0 || bytes <= 0 || bytes > 8) return E_FAIL;
  const INT mapped = std::min(channels, AUDIO_CHANNEL_MAP_OUTPUTS);
  const SampleCodec codec(bytes);
  // The step covers all channels, mapped or not: ten 16-bit channels make 20 bytes, of which the
  // first 16 are rewritten.
  const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bytes);

  std::array<double, AUDIO_CHANNEL_MAP_OUTPUTS> source{};
  for (INT64 frame = 0; frame < count; ++frame) {
    BYTE* samplesOfFrame = samples + static_cast<size_t>(frame) * frameBytes;
    // All sources of the frame are read before an output is written, because outputs overwrite the
    // same bytes. Otherwise swapping left and right would read a channel already replaced.
    for (INT k = 0; k < mapped; ++k) source[static_cast<size_t>(k)] = codec.Read(samplesOfFrame + k * bytes);
    for (INT j = 0; j < mapped; ++j) {
      double sum = 0;
      INT used = 0;
      for (INT k = 0; k < mapped; ++k) {
        // With mask 3 over 16-bit samples 100 and 201, the sum is 301 and used is 2, so 150 is
        // written.
        if (map_.sourceBits[j] & (1u << k)) {
          sum += source[static_cast<size_t>(k)];
          ++used;
        }
      }
      codec.WriteAverage(samplesOfFrame + j * bytes, sum, used);
    }
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CreateAudioChannelMap(IRovaFileReaderAudioChannelMap** out, IRovaAudioInfo* format) {
  if (!format) return E_POINTER;
  return platform::CreateComObject<CAudioChannelMap>(
      out, [](CAudioChannelMap& map) { return map.Reset(); }, format);
}

void ApplyChannelMap(IRovaFileReaderAudioChannelMap* map, BYTE* samples, INT count, const CRovaLog& log) {
  if (!map) return;
  const auto adapter = platform::QueryAs<IRovaFileReaderChannelMapAdapter>(map);
  // This early exit spares the call to Apply. The lock is released in between, so Apply checks the
  // mode again under its own hold.
  if (!adapter || adapter->GetMode() == 0) return;
  const HRESULT mapped = adapter->Apply(samples, count);
  if (FAILED(mapped)) log.Warn(L"channel map Apply() failed : %08x", static_cast<UINT>(mapped));
}
