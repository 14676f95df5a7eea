/*
 * Rewrites video samples for an MP4 track and collects the track's decoder configuration on the
 * way. AdjustVideoData sends H.264 to AdjustH264, which cuts the byte stream into units, passes
 * parameter sets through Store and builds the length-prefixed sample in convertedBytes_ with
 * Append; converted_ then stands over those bytes until the next call overwrites them. Other video
 * keeps its own sample, from which AdjustConfiguration takes the configuration once. Init has to
 * come before a new stream, or the stored sets and the in-band and log switches carry over.
 */
#include "ZemMuxer/mp4/VideoSampleAdapter.h"

#include <algorithm>
#include <new>
#include <optional>

#include "ZemMuxer/mp4/SampleFlags.h"
#include "common/media/BitReader.h"
#include "common/media/NalUnits.h"
#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

constexpr std::int32_t kH264 = 384;
constexpr std::int32_t kMpeg4Part2 = 20;
// Room beyond the input that the conversion buffer keeps, for the length
// fields and parameter sets carried in the samples.
constexpr std::size_t kConversionReserve = 10000;

enum NalType : std::uint8_t {
  kSlice = 1,
  kIdrSlice = 5,
  kSei = 6,
  kSequenceSet = 7,
  kPictureSet = 8,
  kAccessUnitDelimiter = 9,
  kAuxiliarySlice = 19,
};

// The bytes of the parameter-set header that lie before its id, after the
// NAL header byte: profile, constraint flags and level of a sequence set.
constexpr std::uint64_t kSequenceSetIdOffsetBits = 24;
// Enough for a usable id even after unescaping: picture set id 255 takes 17 bits of Exp-Golomb
// code, and a sequence set id below 32 takes at most 11 behind the 24 skipped bits.
constexpr std::size_t kHeaderPrefix = 16;

// Unescapes just the first bytes behind the NAL header, since the id lies near the front. A unit
// of one byte, or a code that the reader cannot finish, gives no id.
std::optional<std::uint32_t> ParameterSetId(std::span<const std::uint8_t> unit, std::uint64_t offsetBits) {
  if (unit.size() < 2) return std::nullopt;
  const std::vector<std::uint8_t> payload = UnescapeNalUnit(unit.subspan(1, std::min(unit.size() - 1, kHeaderPrefix)));
  BitReader reader(payload, offsetBits);
  const std::uint32_t id = reader.UnsignedExpGolomb();
  return reader.Ok() ? std::optional<std::uint32_t>(id) : std::nullopt;
}

// A NAL unit never ends in a zero byte: zeros at its end lead the next
// start code or pad the stream.
std::span<const std::uint8_t> WithoutTrailingZeros(std::span<const std::uint8_t> unit) {
  while (!unit.empty() && unit.back() == 0) unit = unit.first(unit.size() - 1);
  return unit;
}

// The offset of the first MPEG-4 part 2 picture or group start code.
std::optional<std::size_t> FirstPictureStart(std::span<const std::uint8_t> bytes) {
  // Written as i + 3 because size() - 3 would wrap for input shorter than three bytes.
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && (bytes[i + 3] == 0xB6 || bytes[i + 3] == 0xB3)) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

Status VideoSampleAdapter::Init(std::int32_t streamType, bool configurationsReady) {
  streamType_ = streamType;
  configurationsReady_ = configurationsReady;
  configurationPending_ = true;
  configuration_.clear();
  // converted_ lets go of the buffer before the bytes under it are cleared.
  converted_.ReleaseBuffer();
  convertedBytes_.clear();
  storedSequenceSets_.clear();
  storedPictureSets_.clear();
  sequenceSets_.clear();
  pictureSets_.clear();
  lastSequenceSet_.clear();
  parameterSetsInBand_ = false;
  refusalLogged_ = false;
  return UMC_OK;
}

Status VideoSampleAdapter::AdjustVideoData(MediaData*& sample) {
  if (sample == nullptr) return UMC_ERR_NULL_PTR;
  if (streamType_ == kH264) {
    // Growing the vectors may throw. AdjustH264 redirects sample as its last step, so the caller's
    // pointer is still the old one then.
    try {
      return AdjustH264(sample);
    } catch (const std::bad_alloc&) {
      return UMC_ERR_ALLOC;
    }
  }
  if (configurationPending_) AdjustConfiguration(*sample);
  return UMC_OK;
}

void VideoSampleAdapter::AdjustConfiguration(MediaData& sample) {
  // Cleared before the search, so it happens once: if the first sample holds no picture start, or
  // begins with one, configuration_ stays empty and later samples pass unchanged.
  configurationPending_ = false;
  const std::span<const std::uint8_t> bytes(sample.DataStart(), sample.DataSize());
  if (streamType_ == kMpeg4Part2 && !configurationsReady_) {
    const std::optional<std::size_t> picture = FirstPictureStart(bytes);
    if (picture && *picture > 0) {
      configuration_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(*picture));
      // With the first picture at offset 30, 30 bytes go to configuration_ and the sample then
      // begins at its picture.
      sample.AdvanceData(static_cast<std::int64_t>(*picture));
    }
    return;
  }
  configuration_.assign(bytes.begin(), bytes.end());
  // The whole sample was configuration, so no media bytes remain in it.
  sample.SetDataSize(0);
}

Status VideoSampleAdapter::Refuse(const wchar_t* what, double time) {
  if (!refusalLogged_) {
    platform::DebugOutput(L"H.264 sample at %.4f s refused: %s\n", time, what);
    refusalLogged_ = true;
  }
  return UMC_ERR_INVALID_PARAMS;
}

void VideoSampleAdapter::Append(std::span<const std::uint8_t> unit) {
  // The length is big-endian and does not count its own four bytes: a 300-byte unit is led by 00
  // 00 01 2C.
  const auto length = static_cast<std::uint32_t>(unit.size());
  const std::uint8_t prefix[4] = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                  static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  convertedBytes_.insert(convertedBytes_.end(), prefix, prefix + 4);
  convertedBytes_.insert(convertedBytes_.end(), unit.begin(), unit.end());
}

bool VideoSampleAdapter::Store(std::vector<StoredSet>& stored, std::vector<std::vector<std::uint8_t>>& sets,
                               std::size_t limit, std::uint32_t id, std::span<const std::uint8_t> unit) {
  const auto same = std::find_if(stored.begin(), stored.end(), [id](const StoredSet& set) { return set.id == id; });
  // The first version of a set stays stored. Other bytes under its id are only reported, which
  // makes the caller carry sets in the samples; an identical repeat changes nothing.
  if (same != stored.end()) return !std::equal(same->bytes.begin(), same->bytes.end(), unit.begin(), unit.end());
  // Both lists grow together, so they keep the same order. AdjustH264 admits only ids below limit,
  // which keeps the number of distinct ids within it.
  if (stored.size() < limit) {
    stored.push_back({id, std::vector<std::uint8_t>(unit.begin(), unit.end())});
    sets.emplace_back(unit.begin(), unit.end());
  }
  return false;
}

Status VideoSampleAdapter::AdjustH264(MediaData*& sample) {
  const std::span<const std::uint8_t> bytes(sample->DataStart(), sample->DataSize());
  convertedBytes_.clear();
  convertedBytes_.reserve(bytes.size() + kConversionReserve);
  // The key flag handed over is dropped; only an IDR slice found in the data sets it again.
  std::int32_t flags = sample->GetFlags() & ~kKeyFrameFlag;
  std::int32_t frameType = sample->GetFrameType();
  bool anyUnit = false;
  bool sequenceSetCarried = false;

  NalUnitSpan found;
  for (std::size_t from = 0; FindNextNalUnit(bytes, from, found); from = found.next) {
    const std::span<const std::uint8_t> unit = WithoutTrailingZeros(bytes.subspan(found.start, found.length));
    if (unit.empty()) continue;
    anyUnit = true;
    switch (unit[0] & 0x1F) {
      case kIdrSlice:
        flags |= kKeyFrameFlag;
        frameType = I_PICTURE;
        Append(unit);
        break;
      case kSlice:
      case kAuxiliarySlice:
      case kSei:
      case kAccessUnitDelimiter:
        Append(unit);
        break;
      case kSequenceSet: {
        const std::optional<std::uint32_t> id = ParameterSetId(unit, kSequenceSetIdOffsetBits);
        if (!id || *id >= kMaxSequenceParameterSets) {
          return Refuse(L"a sequence parameter set without a usable id", sample->GetStartTime());
        }
        // Store runs before the switch is tested, so the very set that differs already goes into
        // this sample.
        if (Store(storedSequenceSets_, sequenceSets_, kMaxSequenceParameterSets, *id, unit)) {
          parameterSetsInBand_ = true;
        }
        lastSequenceSet_.assign(unit.begin(), unit.end());
        if (parameterSetsInBand_) {
          Append(unit);
          sequenceSetCarried = true;
        }
        break;
      }
      case kPictureSet: {
        const std::optional<std::uint32_t> id = ParameterSetId(unit, 0);
        if (!id || *id >= kMaxPictureParameterSets) {
          return Refuse(L"a picture parameter set without a usable id", sample->GetStartTime());
        }
        if (Store(storedPictureSets_, pictureSets_, kMaxPictureParameterSets, *id, unit)) {
          parameterSetsInBand_ = true;
        }
        if (parameterSetsInBand_) {
          // A picture set refers to a sequence set, so the latest one goes ahead of it unless this
          // sample already carries one.
          if (!sequenceSetCarried && !lastSequenceSet_.empty()) {
            Append(lastSequenceSet_);
            sequenceSetCarried = true;
          }
          Append(unit);
        }
        break;
      }
      // Other unit types are dropped but count as found, so a sample made of them alone becomes
      // empty instead of being refused.
      default:
        break;
    }
  }
  if (!anyUnit) return Refuse(L"no NAL unit", sample->GetStartTime());

  double start = 0;
  double end = 0;
  sample->GetTimes(start, end);
  // Attached after the last Append, since growth may move the vector's storage.
  converted_.AttachBuffer(convertedBytes_.data(), convertedBytes_.size());
  converted_.SetDataSize(convertedBytes_.size());
  converted_.SetTimes(start, end);
  converted_.SetFrameType(frameType >= I_PICTURE && frameType <= OTHER_PICTURE ? frameType : NONE_PICTURE);
  converted_.SetFlags(flags);
  sample = &converted_;
  return UMC_OK;
}

}  // namespace UMC
