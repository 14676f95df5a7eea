/*
 * Describes one timeline file as a job source. AddSourceSection cuts the range to the file, shifts
 * it by a section reader's offset, stores it as ticks and then stores the path. The channel map
 * and the crop are separate optional steps that return quietly when a face or the reader's data is
 * missing.
 */
#include "JovExEncode/exportjob/JobSourceSection.h"

#include "RovaReaderControls.h"
#include "RovaVideoInfo.h"
#include "common/log/UrlForLog.h"

namespace {
constexpr INT64 kTicksPerSecond = 27000000;
}

INT64 FramesToTicks(INT frames, const TimelineRate& rate) {
  return INT64{frames} * INT64{rate.scale} * kTicksPerSecond / INT64{rate.rate};
}

HRESULT AddSourceSection(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader, INT fileStart, INT fileEnd,
                         const TimelineRate& rate, const _JOV_IN_OUT_INFO& range, const CJovLog& log, FileSpan& span) {
  const std::optional<FileSpan> covered = RangeOverlap(range, fileStart, fileEnd);
  // This code is positive, so FAILED() does not report it; callers compare the value.
  if (!covered) return kSourceSectionNoOverlap;
  span = *covered;

  INT offset = 0;
  if (const auto section = platform::QueryAs<IRovaSectionFileReader>(&reader)) {
    if (SUCCEEDED(section->GetOffsetFrame(&offset)))
      log.Info(L"section file reader detected. add offset : %d", offset);
    else
      offset = 0;
  }
  // The offset goes into the ticks but not into span: frames 10 to 40 with offset 500 are stored
  // as the ticks of 510 and 540, while the caller still gets 10 and 40.
  source.SetInOut(FramesToTicks(span.first + offset, rate), FramesToTicks(span.end + offset, rate));
  log.Info(L"set duration. IN : %d, OUT : %d", range.in, range.out);

  const std::wstring path = SourceFilePath(reader);
  // The times are already stored when this fails, so a failed source is left partly filled.
  if (const HRESULT hr = source.SetFilePath(path.c_str()); FAILED(hr)) {
    log.Error(L"the source path does not fit the job : %s", PathForLog(path.c_str()).c_str());
    return hr;
  }
  log.Info(L"source file : %s, in : %d, out : %d", PathForLog(path.c_str()).c_str(), span.first, span.end);
  return kSourceSectionAdded;
}

void ApplyAudioChannelMapping(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader) {
  const auto channelMap = platform::QueryAs<IRovaFileReaderAudioChannelMap>(&reader);
  if (!channelMap) return;
  AUDIO_CHANNEL_MAP map{};
  if (FAILED(channelMap->GetChannelMap(&map)) || map.mode == 0) return;
  if (const auto mapping = platform::QueryAs<ITeskDBRegisterSourceAudioChannelMappingInfo>(&source))
    (void)mapping->SetAudioChannelMapping(&map);  // refuses only a null map
}

void ApplyCrop(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader, INT threeDMode) {
  if (threeDMode == -1 || threeDMode == 0) return;
  const auto cropFace = platform::QueryAs<ITeskDBRegisterSourceCropInfo>(&source);
  platform::ComPtr<IRovaVideoInfo> video;
  if (!cropFace || FAILED(reader.GetVideoInfo(video.ReleaseAndGetAddressOf())) || !video) return;
  const INT width = video->GetWidth();
  const INT height = video->GetHeight();
  // Starts as the whole picture; the cases below move just the edges that differ.
  _TeskEncCrop crop{1, 0, 0, width, height, 5};
  switch (threeDMode) {
    case 1:
      crop.right = width / 2;
      break;
    case 2:
      crop.left = width / 2;
      // Twice the halved width keeps both halves equal for an odd width: 1921 gives 960 to 1920,
      // leaving out the last column. The bottom half below does the same with rows.
      crop.right = 2 * (width / 2);
      break;
    case 3:
      crop.bottom = height / 2;
      break;
    default:
      crop.top = height / 2;
      crop.bottom = 2 * (height / 2);
      break;
  }
  (void)cropFace->SetCrop(&crop);  // refuses only a null crop
}
