#pragma once
// What the open flow hands the timeline player: one record per track with
// the files to add in timeline order, and the record of where an open clip
// came from. File starts are 27 MHz ticks, since 1601-01-01 in local time
// until the open makes them relative to the timeline's origin; -1 when
// unknown, which places a file right after the previous one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PaxContentParser.h"
#include "common/files/CNetConnector.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Records.h"
#include "platform/win/Types.h"

struct _MOVIE_FILE_INFO {
  struct TimeRange {
    INT64 in;
    INT64 duration;
  };
  struct FrameRange {
    INT first;
    INT count;
  };

  INT64 start = -1;
  std::wstring path;
  // Set when a proxy channel pairs a file with this one.
  std::wstring proxyPath;
  LONG multiSaveId = 0;
  UINT64 fileTag = 0;
  // In 27 MHz ticks.
  std::optional<TimeRange> sectionTime;
  std::optional<FrameRange> sectionFrames;
};
using MOVIE_FILE_INFO_PTR = std::shared_ptr<_MOVIE_FILE_INFO>;

struct _MOVIE_TRACK_INFO {
  LONG channelId = 0;
  // 0 when the channel is its own main channel or names none.
  LONG mainChannelId = 0;
  std::vector<MOVIE_FILE_INFO_PTR> files;
  // Null when the channel carries no share credentials.
  std::shared_ptr<CNetConnector> share;
};
using MOVIE_TRACK_INFO_PTR = std::shared_ptr<_MOVIE_TRACK_INFO>;

// One per open, handed to the content window.
struct _SOURCE_INFO {
  // Empty for plain movies.
  std::wstring contentPath;
  // Null for plain movies.
  platform::ComPtr<IPaxContentParser> contentParser;
  std::optional<SYSTEMTIME> recordStartTime;
};
using SOURCE_INFO_PTR = std::shared_ptr<_SOURCE_INFO>;

// The user value a file is added with: the channel ID in bits 48 to 63, the
// movie ID in bits 32 to 47 and the movie item's index below.
UINT64 ItemFileTag(LONG channelId, LONG movieId, LONG itemIndex);
// A section of a movie item: the section index in bits 16 to 31 and the
// item's index below it (an index above 0xFFFF runs into the section's bits).
UINT64 SectionFileTag(LONG channelId, LONG movieId, LONG sectionIndex, LONG itemIndex);
