/*
 * Turns the ranges kept for each channel into frame spans inside the files of a track.
 * RangeOverlaps walks a track's files through the player and hands each placement to RangeOverlap,
 * which closes open ends with ClosedRange and then shifts the common part to the file's own start.
 * CopyChannelInOuts, TimelineFrameRate and SourceFilePath stand apart from that path. Nothing here
 * keeps state between calls.
 */
#include "JovExEncode/timelinesections/TimelineSections.h"

#include <algorithm>
#include <climits>

#include "RovaReader.h"
#include "RovaVideoInfo.h"

ChannelInOutLists CopyChannelInOuts(const _JOV_EXPORT_CHANNEL_INFO* channels, int channelCount) {
  ChannelInOutLists lists;
  // A null channels pointer gives an empty list, with no default range in it.
  for (int channel = 0; channels && channel < channelCount; ++channel) {
    const _JOV_EXPORT_CHANNEL_INFO& record = channels[channel];
    InOutList ranges;
    if (record.inOutCount > 0 && record.inOuts)
      ranges.assign(record.inOuts, record.inOuts + record.inOutCount);
    else
      ranges.push_back({-1, -1});
    lists.push_back(std::move(ranges));
  }
  return lists;
}

_JOV_IN_OUT_INFO ClosedRange(const _JOV_IN_OUT_INFO& range) {
  return {range.in == -1 ? 0 : range.in, range.out == -1 ? INT_MAX : range.out};
}

std::optional<FileSpan> RangeOverlap(const _JOV_IN_OUT_INFO& range, INT fileStart, INT fileEnd) {
  const _JOV_IN_OUT_INFO closed = ClosedRange(range);
  // Both intervals are half-open, so a range that only touches the file does not meet it. Range
  // {100, 200} on a file placed at [150, 400) gives frames 0 to 50 of that file.
  if (!(closed.in < fileEnd && fileStart < closed.out)) return std::nullopt;
  return FileSpan{std::max(fileStart, closed.in) - fileStart, std::min(closed.out, fileEnd) - fileStart};
}

std::vector<FileOverlap> RangeOverlaps(IRovaTimeLineFilePlayer& player, INT track, const _JOV_IN_OUT_INFO& range,
                                       bool withReaders) {
  std::vector<FileOverlap> overlaps;
  INT count = 0;
  if (FAILED(player.GetFileCount(track, &count))) return overlaps;
  for (INT file = 0; file < count; ++file) {
    FileOverlap overlap;
    overlap.file = file;
    if (FAILED(player.GetFileInfo(track, file, &overlap.fileStart, &overlap.fileEnd,
                                  withReaders ? overlap.reader.ReleaseAndGetAddressOf() : nullptr, nullptr)))
      continue;
    const std::optional<FileSpan> span = RangeOverlap(range, overlap.fileStart, overlap.fileEnd);
    if (!span) continue;
    overlap.span = *span;
    overlaps.push_back(std::move(overlap));
  }
  return overlaps;
}

std::optional<TimelineRate> TimelineFrameRate(IRovaTimeLineFilePlayer& player) {
  platform::ComPtr<IRovaVideoInfo> info;
  if (FAILED(player.GetOutputVideoInfo(info.ReleaseAndGetAddressOf())) || !info) return std::nullopt;
  const UINT64 pair = info->GetFrameRate();
  // The rate sits in the low 32 bits of the pair, the scale in the high 32.
  const TimelineRate rate{static_cast<UINT>(pair), static_cast<UINT>(pair >> 32)};
  if (rate.rate == 0 || rate.scale == 0) return std::nullopt;
  return rate;
}

std::wstring SourceFilePath(IRovaFileReader& reader) {
  if (const auto proxy = platform::QueryAs<IRovaProxyFileInfo>(&reader)) {
    const wchar_t* original = nullptr;
    // A failed, null or empty proxy path falls through to the reader's own path below.
    if (SUCCEEDED(proxy->GetProxyFilePath(&original)) && original && *original) return original;
  }
  const wchar_t* path = nullptr;
  return SUCCEEDED(reader.GetPath(&path)) && path ? path : L"";
}
