#pragma once
// What the in/out ranges of a channel select on the timeline: the ranges as
// the export page keeps them, and the stretch of each file on the channel's
// track that a range covers. The size estimate, the channel durations, the
// smart-renderer job file and the job sources all cut the files this way.

#include <optional>
#include <string>
#include <vector>

#include "JovExporter.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"

using InOutList = std::vector<_JOV_IN_OUT_INFO>;
// One list per channel, in channel order.
using ChannelInOutLists = std::vector<InOutList>;

// The channels' ranges; a channel without any gets the one range {-1, -1},
// the whole channel.
ChannelInOutLists CopyChannelInOuts(const _JOV_EXPORT_CHANNEL_INFO* channels, int channelCount);

// The range with its open ends closed: IN -1 is 0, OUT -1 is INT_MAX.
_JOV_IN_OUT_INFO ClosedRange(const _JOV_IN_OUT_INFO& range);

// Frames counted within one file, end exclusive.
struct FileSpan {
  INT first = 0;
  INT end = 0;
};

// The part of the file placed at [fileStart, fileEnd) that the range covers;
// none when they do not meet.
std::optional<FileSpan> RangeOverlap(const _JOV_IN_OUT_INFO& range, INT fileStart, INT fileEnd);

// One file of a track that a range covers.
struct FileOverlap {
  INT file = 0;
  INT fileStart = 0;
  INT fileEnd = 0;
  FileSpan span;
  // Only when asked for.
  platform::ComPtr<IRovaFileReader> reader;
};

// The files of the track that the range covers, in file order. A file whose
// placement cannot be read is passed over.
std::vector<FileOverlap> RangeOverlaps(IRovaTimeLineFilePlayer& player, INT track, const _JOV_IN_OUT_INFO& range,
                                       bool withReaders);

// The file a reader's frames are cut from: a proxy's original when the
// reader plays one, else the reader's own file.
std::wstring SourceFilePath(IRovaFileReader& reader);

// The timeline's frame rate {rate, scale}: frames x scale / rate is seconds.
// None when the player has no output format or its rate has a zero term.
struct TimelineRate {
  UINT rate = 0;
  UINT scale = 0;
};
std::optional<TimelineRate> TimelineFrameRate(IRovaTimeLineFilePlayer& player);
