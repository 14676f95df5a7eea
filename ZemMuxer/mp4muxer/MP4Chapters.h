#pragma once
// The chapter marks of an MP4 file: kept in time order (one per time), and
// at the end written as a chapter text track with its sample data and,
// when asked, the chpl list. Titles are UTF-8. Not locked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZemMuxer/mp4/Mp4Boxes.h"

namespace UMC {

class MP4Chapters {
 public:
  // trackId 0 switches chapters off.
  void Enable(std::uint32_t trackId, bool chapterList);
  std::uint32_t TrackId() const { return trackId_; }
  bool ChapterList() const { return chapterList_; }
  // A chapter at a time already taken is ignored, as are all while off.
  void Add(double seconds, std::wstring_view title);
  std::size_t Count() const { return entries_.size(); }

  // The chapter track of a movie of that many seconds whose sample data
  // lies at base, the sample data itself and the chpl entries. False (and
  // chapters off) when no chapter was given.
  [[nodiscard]] bool Build(double movieSeconds, std::uint64_t base, MP4TrackBoxes& track,
                           std::vector<std::uint8_t>& sampleData, std::vector<MP4ChapterListEntry>& list);
  // The size of that sample data.
  std::uint64_t SampleDataSize() const;

 private:
  struct Entry {
    double seconds;
    std::string title;
    bool generated;
  };

  void Prepare();

  std::uint32_t trackId_ = 0;
  bool chapterList_ = false;
  std::vector<Entry> entries_;
};

}  // namespace UMC
