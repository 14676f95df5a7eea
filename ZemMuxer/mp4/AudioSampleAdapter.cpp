/*
 * Strips ADTS headers from AAC units in place and derives the two-byte decoder configuration and
 * the sample entry values from them. Init has to run before each stream; AdjustAudioData then
 * takes the units in order, passing them through StripAdts unless the producer delivers the
 * configuration itself. The first AAC unit settles the configuration, and later ones are only
 * stripped. Both log flags last for the whole stream, so repeated damage still returns its status
 * but is not logged again.
 */
#include "ZemMuxer/mp4/AudioSampleAdapter.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

constexpr std::size_t kAdtsHeader = 7;
constexpr std::size_t kAdtsHeaderWithCrc = 9;
// Indexed by the header's four-bit sampling index. Only 0 to 12 have a rate; StripAdts rejects 13
// to 15, which keeps the later lookup in range.
constexpr std::array<std::int32_t, 13> kSamplingRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                         22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::int32_t kSampleSize = 16;

bool SyncWordAt(const std::uint8_t* bytes, std::size_t available) {
  return available >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xF0) == 0xF0;
}

// The audio object type of an ADTS profile: MPEG-2 (id 1) has no fourth.
std::uint32_t ObjectType(std::uint32_t id, std::uint32_t profile) { return id == 1 && profile == 3 ? 0 : profile + 1; }

}  // namespace

Status AudioSampleAdapter::Init(std::int32_t streamType, bool configurationsReady) {
  streamType_ = streamType;
  configurationsReady_ = configurationsReady;
  configurationPending_ = true;
  configuration_.clear();
  channels_ = sampleSize_ = samplingRate_ = 0;
  illegalHeaderLogged_ = tailCutLogged_ = false;
  return UMC_OK;
}

// Returns the error on each call, even when the log line is suppressed, so a caller can pass the
// result straight on.
Status AudioSampleAdapter::Report(const wchar_t* text, const std::uint8_t* bytes, std::size_t available,
                                  std::size_t cut) {
  if (!illegalHeaderLogged_) {
    std::wstring shown;
    for (std::size_t i = 0; i < kAdtsHeader && i < available; ++i) {
      shown += platform::FormatWide(L" %02x", static_cast<unsigned>(bytes[i]));
    }
    platform::DebugOutput(L"%s%s\n", text, shown.c_str());
    platform::DebugOutput(L"Cut extra data [%d] bytes\n", static_cast<int>(cut));
    illegalHeaderLogged_ = true;
  }
  return UMC_ERR_INVALID_PARAMS;
}

// Compacts the unit in place. Two frames of 7+100 and 7+50 bytes start at size 164; after the
// first, size is 157 and position 100, after the second both are 150 and the loop ends.
Status AudioSampleAdapter::StripAdts(MediaData& sample, AdtsHeader& last, bool& headerRead) {
  std::uint8_t* const data = sample.DataStart();
  std::size_t size = sample.DataSize();
  std::size_t position = 0;
  Status status = UMC_OK;
  while (position < size) {
    const std::uint8_t* const at = data + position;
    const std::size_t available = size - position;
    if (!SyncWordAt(at, available)) {
      if (!headerRead) return UMC_OK;  // raw AAC
      // Bytes after the last frame.
      if (!tailCutLogged_) {
        platform::DebugOutput(L"Cut extra data [%d] bytes\n", static_cast<int>(available));
        tailCutLogged_ = true;
      }
      size = position;
      break;
    }
    AdtsHeader header;
    // With fewer than 7 bytes the fields stay zero and the check below rejects the header by its
    // first condition.
    if (available >= kAdtsHeader) {
      header.id = (at[1] >> 3) & 1;
      header.profile = at[2] >> 6;
      header.samplingIndex = (at[2] >> 2) & 0xF;
      header.channelConfiguration = ((at[2] & 1u) << 2) | (at[3] >> 6);
      // Thirteen bits spread over three bytes: 80 0D 60 gives 0 + (13 << 3) + 3 = 107, the header
      // included.
      header.frameLength = ((at[3] & 3u) << 11) | (static_cast<std::uint32_t>(at[4]) << 3) | (at[5] >> 5);
      header.length = (at[1] & 1) != 0 ? kAdtsHeader : kAdtsHeaderWithCrc;
    }
    // At least one payload byte must follow the header. A frame length below the header length
    // would wrap the unsigned subtraction that advances position.
    if (available < kAdtsHeader || available <= header.length || header.frameLength < header.length ||
        header.samplingIndex >= kSamplingRates.size()) {
      status = Report(L"Detect illegal ADTS Header", at, available, available);
      size = position;
      break;
    }
    // Source and destination overlap, hence memmove. Everything behind the header moves, so the
    // next header lies right after this payload.
    std::memmove(data + position, data + position + header.length, available - header.length);
    size -= header.length;
    position += header.frameLength - header.length;
    last = header;
    headerRead = true;
  }
  sample.SetDataSize(size);
  return status;
}

void AudioSampleAdapter::BuildConfiguration(const AdtsHeader& header) {
  // AudioSpecificConfig: object type (5 bits), sampling-frequency index (4),
  // channel configuration (4), then the GA specific config's three zero
  // flags (frame length, core coder, extension); 16 bits in all.
  const std::uint32_t bits =
      (ObjectType(header.id, header.profile) << 11) | (header.samplingIndex << 7) | (header.channelConfiguration << 3);
  // Profile 1, index 4 and two channels give 0x1000 | 0x200 | 0x10 = 0x1210, stored as 12 10.
  configuration_ = {static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

Status AudioSampleAdapter::AdjustAudioData(MediaData& sample) {
  if (streamType_ != kAacStreamType) return UMC_OK;
  AdtsHeader last;
  bool headerRead = false;
  // The status is kept rather than returned at once, so frames accepted before a bad header still
  // supply the configuration.
  const Status status = configurationsReady_ ? UMC_OK : StripAdts(sample, last, headerRead);
  if (!configurationPending_) return status;
  configurationPending_ = false;
  if (configurationsReady_) {
    configuration_.assign(sample.DataStart(), sample.DataStart() + sample.DataSize());
    // The configuration is no audio, so the emptied sample leaves nothing to store as a frame.
    sample.SetDataSize(0);
    return status;
  }
  BuildConfiguration(last);
  if (headerRead) {
    // Channel configuration 7 stands for 7.1, eight channels; 1 to 6 equal their channel count.
    channels_ = last.channelConfiguration == 7 ? 8 : static_cast<std::int32_t>(last.channelConfiguration);
    sampleSize_ = kSampleSize;
    samplingRate_ = kSamplingRates[last.samplingIndex];
  }
  return status;
}

}  // namespace UMC
