#include "JovExEncode/presetdetails/SizeEstimate.h"

#include <memory>

#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "common/files/FileAccess.h"
#include "platform/text/Format.h"

namespace {

// The part of a transport stream's bytes that its packets and tables add,
// and the hardware encoders' habit of overshooting the bitrate.
std::uint64_t WithOverhead(std::uint64_t bytes, INT videoFormat, INT containerType, const void* containerRecord,
                           INT h264Encoder) {
  const auto times = [bytes](double factor) { return static_cast<std::uint64_t>(static_cast<double>(bytes) * factor); };
  if (static_cast<UINT>(containerType) != RovaContainer_MpegTs) return times(1.05);
  const auto* container = static_cast<const TeskMptsContainerParam*>(containerRecord);
  // Variable bitrate is checked before the encoder, so its factor applies whatever h264Encoder
  // says. A null record falls through to the encoder factors.
  if (container && container->bUseVBR != 0) return times(1.1);
  const UINT video = static_cast<UINT>(videoFormat);
  if (h264Encoder == 1) return video == RovaVideo_Hevc ? times(3.5) : times(1.3);
  if (h264Encoder == 2 || h264Encoder == 3) {
    if (video == RovaVideo_H264) return bytes * 3;
    return video == RovaVideo_Hevc ? times(1.7) : times(1.3);
  }
  return times(1.3);
}

std::int64_t FileBytes(const std::wstring& path) {
  std::unique_ptr<ReadableFile> file;
  FileFacts facts;
  if (path.empty() || OpenReadableFile(path, file, facts) != 0) return 0;
  return facts.size;
}

}  // namespace

// A null player gives 0, and channel numbers without a list of ranges are skipped. The span's end
// is exclusive: 100 to 400 counts 300 frames.
std::int64_t SelectedFrames(const ExportSelection& selection, const std::vector<INT>& channels) {
  std::int64_t frames = 0;
  if (!selection.player) return frames;
  for (INT channel : channels) {
    if (channel < 0 || static_cast<size_t>(channel) >= selection.inOuts.size()) continue;
    for (const _JOV_IN_OUT_INFO& range : selection.inOuts[static_cast<size_t>(channel)])
      for (const FileOverlap& overlap : RangeOverlaps(*selection.player, channel, range, false))
        frames += overlap.span.end - overlap.span.first;
  }
  return frames;
}

// Units are powers of 1024, and bytes, KB and MB from 100 up are cut to whole numbers: 1,536 bytes
// give "1KB", while 1,572,864 give "1.5MB".
std::wstring EstimatedSizeText(std::uint64_t bytes) {
  constexpr double kMiB = 1024.0 * 1024.0;
  constexpr double kGiB = kMiB * 1024.0;
  if (bytes < 1024) return platform::FormatWide(L"%I64dB", static_cast<LONGLONG>(bytes));
  if (bytes <= 0xfffff) return platform::FormatWide(L"%I64dKB", static_cast<LONGLONG>(bytes / 1024));
  // Below 100 MB a whole number would hide up to a fifth of the size.
  if (bytes < 100 * 0x100000ULL) return platform::FormatWide(L"%.1fMB", static_cast<double>(bytes) / kMiB);
  if (bytes <= 0x3fffffff) return platform::FormatWide(L"%I64dMB", static_cast<LONGLONG>(bytes >> 20));
  if (bytes <= 0xffffffffffULL) return platform::FormatWide(L"%.1fGB", static_cast<double>(bytes) / kGiB);
  return platform::FormatWide(L"%.1fTB", static_cast<double>(bytes) / (kGiB * 1024.0));
}

std::wstring EstimateFromBitrate(const ExportSelection& selection, std::uint32_t bitrateSum, INT videoFormat,
                                 INT containerType, const void* containerRecord, INT h264Encoder) {
  if (!selection.player) return {};
  const auto rate = TimelineFrameRate(*selection.player);
  if (!rate) return {};
  const std::int64_t frames = SelectedFrames(selection, selection.channels);
  // Whole seconds only: 300 frames at 30000/1001 are 10.01 s and count as 10. At 8,192,000 bits a
  // second that is 1,024,000 * 10 = 10,240,000 bytes, which the factor 1.05 raises to 10,752,000,
  // shown as "10.3MB". A negative length is taken as 0 below, because it would become huge when
  // made unsigned.
  const auto seconds = static_cast<INT>(static_cast<std::int64_t>(rate->scale) * frames / rate->rate);
  const std::uint64_t bytes = std::uint64_t{bitrateSum / 8} * static_cast<std::uint64_t>(seconds > 0 ? seconds : 0);
  return EstimatedSizeText(WithOverhead(bytes, videoFormat, containerType, containerRecord, h264Encoder));
}

std::wstring EstimateFromSources(const ExportSelection& selection) {
  std::int64_t bytes = 0;
  for (INT channel : selection.channels) {
    if (!selection.player || channel < 0 || static_cast<size_t>(channel) >= selection.inOuts.size()) continue;
    for (const _JOV_IN_OUT_INFO& range : selection.inOuts[static_cast<size_t>(channel)]) {
      for (const FileOverlap& overlap : RangeOverlaps(*selection.player, channel, range, true)) {
        INT totalFrames = 0;
        // Skipping files without frames also protects the division below. There, 300 selected
        // frames of a 3,000-frame file of 50,000,000 bytes add 5,000,000; multiplying first keeps
        // the share from being cut to 0.
        if (!overlap.reader || FAILED(overlap.reader->GetTotalFrames(&totalFrames)) || totalFrames <= 0) continue;
        bytes += (overlap.span.end - overlap.span.first) * FileBytes(SourceFilePath(*overlap.reader)) / totalFrames;
      }
    }
  }
  return EstimatedSizeText(static_cast<std::uint64_t>(bytes));
}

INT GetChannelDurationMs(const ExportSelection& selection, INT channel, const CJovLog& log) {
  if (channel >= 0 && static_cast<size_t>(channel) < selection.inOuts.size())
    for (const _JOV_IN_OUT_INFO& range : selection.inOuts[static_cast<size_t>(channel)])
      log.Info(L"timeline in/out section - in : %d, out : %d", range.in, range.out);
  const auto rate = selection.player ? TimelineFrameRate(*selection.player) : std::nullopt;
  const std::int64_t frames = SelectedFrames(selection, {channel});
  // Without a frame rate the length is 0. 300 frames at 30000/1001 give 10,010 ms, logged as
  // 0:00:10.
  const auto ms = rate ? static_cast<INT>(static_cast<std::int64_t>(rate->scale) * frames * 1000 / rate->rate) : 0;
  log.Info(L"track %d : total : %d:%02d:%02d (%dms)", channel, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms);
  return ms;
}
