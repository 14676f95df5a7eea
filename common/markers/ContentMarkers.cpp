/*
 * Turns the marks stored in a content's channels into clip markers with a frame position.
 * LoadFromContentParser walks channels, marks and items, gathers an item's still path and comment
 * in a MarkerSource and hands it to a MarkPlacer. That picks one of three routes: a plain
 * millisecond offset, a file of the player's track that plays the linked movie, or the mark's time
 * measured from the content's start. The routes meet in Append, which checks the range and fills
 * the record. Rate and recording start are read once in the placer's constructor, and the clamp to
 * the timeline's length has to follow the last mark.
 */
#include "common/markers/ContentMarkers.h"

#include <optional>

#include <climits>

#include "HdpContentMark.h"
#include "PaxContentParser.h"
#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "common/time/FileTimes.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/text/WideField.h"

namespace {

// Without a player the markers stand on the NTSC frame grid.
constexpr LONGLONG kRateNumerator = 30000;
constexpr LONGLONG kRateDenominator = 1001;
// FILETIME counts in units of 100 ns; the times of marks and content are subtracted in it.
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LONGLONG kClock27MHz = 27000000;

// Null when source is null or lacks the interface, so callers test the pointer instead of an
// HRESULT.
template <typename Interface, typename Source>
platform::ComPtr<Interface> Ask(Source* source) {
  platform::ComPtr<Interface> face;
  if (source) (void)source->QueryInterface(platform::IidOf<Interface>(), face.ReleaseAndGetVoidAddress());
  return face;
}

// The UTC form is asked first and converted to local time; a missing interface, a failed read or a
// failed conversion falls back to the plain start time. MarkTime follows the same order, and the
// two must stay alike because PlaceByTime subtracts one from the other.
std::optional<LONGLONG> ContentStart(IPaxContentParser* content) {
  platform::ComPtr<IHdpContent> record;
  if (FAILED(content->GetContent(record.ReleaseAndGetAddressOf())) || !record) return std::nullopt;
  if (auto utc = Ask<IHdpContent2>(record.Get())) {
    SYSTEMTIME time{};
    if (SUCCEEDED(utc->GetStartTimeUTC(&time))) {
      if (auto local = LocalFileTimeOfUtc(time)) return local;
    }
  }
  SYSTEMTIME time{};
  if (FAILED(record->GetStartTime(&time))) return std::nullopt;
  return FileTimeOf(time);
}

// Nullopt leaves the mark without a time; PlaceByTime then drops it with a warning.
std::optional<LONGLONG> MarkTime(IHdpMarkItem* item) {
  if (auto utc = Ask<IHdpMarkItem5>(item)) {
    SYSTEMTIME time{};
    if (SUCCEEDED(utc->GetTimeUTC(&time))) {
      if (auto local = LocalFileTimeOfUtc(time)) return local;
    }
  }
  SYSTEMTIME time{};
  if (FAILED(item->GetTime(&time))) return std::nullopt;
  return FileTimeOf(time);
}

// What a marker takes over from its mark. path stays empty for a mark without a file.
struct MarkerSource {
  std::wstring path;
  std::wstring comment;
  INT trackNo;
};

// The movie a file of the timeline plays, as the open flow tags it: movie ID
// in bits 32-47, section index in bits 16-31 (0: the whole movie), movie
// index in bits 0-15.
struct FileTag {
  // Movie ID 3, section 2 and movie index 1 make 0x300020001.
  UINT64 value;
  bool IsMovie(LONG id, LONG index) const {
    // The masks cut the sign-extended LONGs to the 16 bits the tag holds; without them a negative
    // ID could not match.
    return ((value >> 32) & 0xFFFF) == (static_cast<UINT64>(id) & 0xFFFF) &&
           (value & 0xFFFF) == (static_cast<UINT64>(index) & 0xFFFF);
  }
  UINT64 Section() const { return (value >> 16) & 0xFFFF; }
};

// One file of a player track. start is its first frame on the timeline, to which an offset within
// the file is added.
struct TimelineFile {
  INT start = 0;
  FileTag tag{0};
  platform::ComPtr<IRovaFileReader> reader;
};

// Places the marks of one content: the frame grid, the content's start and
// the files of each player track.
class MarkPlacer {
 public:
  MarkPlacer(const CJovLog& log, IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz,
             std::optional<LONGLONG> contentStart, std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers)
      : log_(log), player_(player), start_(contentStart), markers_(markers) {
    // Without a player the defaults stay: the 30000/1001 grid and a recording start of zero.
    if (!player_) return;
    platform::ComPtr<IRovaVideoInfo> format;
    if (SUCCEEDED(player_->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
      const UINT64 rate = format->GetFrameRate();
      if (RovaPairFirst(rate) > 0 && RovaPairSecond(rate) > 0) {
        num_ = RovaPairFirst(rate);
        den_ = RovaPairSecond(rate);
      } else {
        log_.Warn(L"the player's frame rate is unusable; clip markers stand on the 30000/1001 grid");
      }
    }
    INT total = 0;
    (void)player_->GetTotalFrameCount(&total);  // refuses only a null pointer
    // Multiplied before dividing, in 128 bits, so the product cannot overflow and fractions of a
    // second survive: 54000000 units of 27 MHz become 20000000 ticks, two seconds. With an empty
    // timeline the value stays zero.
    if (total != 0) recordStartTicks_ = static_cast<__int128>(recordStart27MHz) * kTicksPerSecond / kClock27MHz;
  }

  // Only the item's first linked movie counts. A movie index of -1 marks a link to no movie, whose
  // offset is placed directly; for other links the track's files are searched, with the mark's
  // time as the last resort.
  void Place(IHdpMarkItem* item, const MarkerSource& source) {
    platform::ComPtr<IHdpLinkedMovie> link;
    if (item->GetLinkedMovieCount() <= 0 || FAILED(item->GetLinkedMovie(0, link.ReleaseAndGetAddressOf())) || !link) {
      PlaceByTime(item, source);
      return;
    }
    LONG movieId = 0;
    LONG movieIndex = 0;
    if (SUCCEEDED(link->GetIdAndIndex(&movieId, &movieIndex)) && movieIndex == -1) {
      LONG offset = 0;
      if (FAILED(link->GetTimeOffset(&offset))) return;
      // -1 means no position and must not reach Scaled, which truncates toward zero and would make
      // it frame 0. An offset of 2000 ms gives 30000 * 2000 / 1001 = 59940, then frame 59.
      Append(source, offset == -1 ? -1 : Scaled(offset, 1000), L"add not movie linked marker");
      return;
    }
    // Without a player no movie file can be matched.
    if (!player_ || !PlaceInMovie(link.Get(), movieId, movieIndex, source)) PlaceByTime(item, source);
  }

  // Past the end of the timeline a marker has no frame.
  void ClampToTimeline() {
    if (!player_) return;
    INT total = 0;
    (void)player_->GetTotalFrameCount(&total);  // refuses only a null pointer
    // With a total of 0 each marker that had a frame loses it; the marker itself stays in the
    // list.
    for (const auto& marker : markers_)
      if (marker->markerFrame >= total) marker->markerFrame = -1;
  }

 private:
  // value in units of 1/perSecond s as a frame of the grid, truncated.
  __int128 Scaled(__int128 value, LONGLONG perSecond) const { return (num_ * value / den_) / perSecond; }

  void PlaceByTime(IHdpMarkItem* item, const MarkerSource& source) {
    const std::optional<LONGLONG> time = MarkTime(item);
    if (!time || !start_) {
      log_.Warn(L"No creation time has been set for the marker. track : %d", source.trackNo);
      return;
    }
    // Counted from the timeline's frame 0, not from the content's start. A mark 3 s after the
    // start, on a timeline that begins 2 s in, leaves 10000000 ticks: frame 29 on the 30000/1001
    // grid.
    const __int128 since = static_cast<__int128>(*time) - *start_ - recordStartTicks_;
    // The sign is tested before scaling, since truncation would move a mark slightly before frame
    // 0 onto that frame.
    Append(source, since < 0 ? -1 : Scaled(since, kTicksPerSecond), L"add marker");
  }

  // False when no file of the track plays the movie: then the time places it.
  bool PlaceInMovie(IHdpLinkedMovie* link, LONG movieId, LONG movieIndex, const MarkerSource& source) {
    // With a section index the link's offset counts within that section, without one within the
    // whole movie. True ends the search, even when the offset cannot be read and no marker is
    // made.
    const auto link2 = Ask<IHdpLinkedMovie2>(link);
    LONG section = -1;
    if (!link2 || FAILED(link2->GetSectionIndex(&section))) section = -1;
    const std::vector<TimelineFile> files = FilesOf(source.trackNo);
    if (section != -1) {
      std::optional<__int128> offset;
      if (link2)
        offset =
            OffsetOf(*link2.Get(), &IHdpLinkedMovie2::GetSectionFrameOffset, &IHdpLinkedMovie2::GetSectionTimeOffset);
      if (!offset) return true;  // no usable offset: no marker
      for (const TimelineFile& file : files) {
        if (!file.tag.IsMovie(movieId, movieIndex)) continue;
        if (file.tag.Section() != 0 && file.tag.Section() != (static_cast<UINT64>(section) & 0xFFFF)) continue;
        Append(source, *offset + file.start, L"add movie linked marker");
        return true;
      }
      return false;
    }
    const std::optional<__int128> offset =
        OffsetOf(*link, &IHdpLinkedMovie::GetFrameOffset, &IHdpLinkedMovie::GetTimeOffset);
    if (!offset) return true;
    // Several files of the track can hold sections of the same movie, so the search goes on until
    // one of them contains the offset.
    for (const TimelineFile& file : files) {
      if (!file.tag.IsMovie(movieId, movieIndex)) continue;
      // The file plays the whole movie, so the offset and the file's own frames share an origin.
      if (file.tag.Section() == 0) {
        Append(source, *offset + file.start, L"add movie linked marker");
        return true;
      }
      // A status that cannot be read counts as 1, so such a link is still placed by its offset.
      LONG state = 1;
      if (!link2 || FAILED(link2->GetLinkedMovieStatus(&state))) state = 1;
      if (state != 1) {
        log_.Info(L"Since 'linkedMovieState' is 'inactive', the value of the creation date and time is used.");
        return false;
      }
      // Tells at which frame of the movie this file's section begins.
      const auto sectionReader = Ask<IRovaSectionFileReader>(file.reader.Get());
      if (!sectionReader) {
        log_.Warn(
            L"The video has a section set up but the interface is missing. movie ID : %d, movie index : %d, "
            L"section index : %d",
            static_cast<int>(movieId), static_cast<int>(movieIndex), static_cast<int>(file.tag.Section()));
        return false;
      }
      INT first = 0;
      INT count = 0;
      if (FAILED(sectionReader->GetOffsetFrame(&first)) || FAILED(file.reader->GetTotalFrames(&count)) || count <= 0)
        continue;
      // One unsigned comparison also passes over offsets before the section.
      if (static_cast<unsigned __int128>(*offset - first) < static_cast<unsigned __int128>(count)) {
        // With a section of 50 frames from frame 100, in a file starting at 1000, offset 120
        // becomes frame 1020; offset 90 gives -10, which is huge when unsigned and does not get
        // here.
        Append(source, *offset - first + file.start, L"add movie linked marker");
        return true;
      }
    }
    return false;
  }

  // The frame form when present, else the millisecond form on the grid.
  template <typename Link>
  std::optional<__int128> OffsetOf(Link& link, HRESULT (Link::*frames)(LONG*),
                                   HRESULT (Link::*milliseconds)(LONG*)) const {
    // The member pointers let one routine serve the movie's offsets and the section's. The
    // millisecond form truncates: 1000 ms is frame 29 at 30000/1001.
    LONG value = 0;
    if (SUCCEEDED((link.*frames)(&value))) return value;
    if (SUCCEEDED((link.*milliseconds)(&value))) return Scaled(value, 1000);
    return std::nullopt;
  }

  // Needs a player; Place checks that before PlaceInMovie runs. A file whose info cannot be read
  // is left out, so positions in the result can differ from the player's file indexes.
  std::vector<TimelineFile> FilesOf(INT track) const {
    std::vector<TimelineFile> files;
    INT count = 0;
    if (FAILED(player_->GetFileCount(track, &count))) return files;
    for (INT index = 0; index < count; ++index) {
      TimelineFile file;
      INT end = 0;
      if (FAILED(player_->GetFileInfo(track, index, &file.start, &end, file.reader.ReleaseAndGetAddressOf(),
                                      &file.tag.value)))
        continue;
      files.push_back(std::move(file));
    }
    return files;
  }

  // A frame the record cannot hold is a fault of the file: left out, not cut.
  void Append(const MarkerSource& source, __int128 frame, const wchar_t* kind) {
    // -1 is legal and stands for a marker without a frame. The check comes before the cast to INT
    // below, which could not hold a larger position.
    if (frame < -1 || frame > INT_MAX) {
      log_.Warn(L"%s: position outside the timeline's range, marker left out. track : %d", kind, source.trackNo);
      return;
    }
    auto marker = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
    // A shortened path would name another file, so the marker is dropped rather than its path cut.
    if (!platform::CopyToWideField(marker->filePath, source.path)) {
      log_.Warn(L"%s: still file path too long, marker left out", kind);
      return;
    }
    // A comment is shown only; one longer than its field is cut.
    const std::wstring_view comment(source.comment);
    (void)platform::CopyToWideField(marker->markComment, comment.substr(0, std::size(marker->markComment) - 1));
    marker->trackNo = source.trackNo;
    marker->markerFrame = static_cast<INT>(frame);
    marker->markerType = JOV_MARKER_TYPE_CLIP;
    markers_.push_back(marker);
    log_.Info(L"%s. track : %d, pos : %d", kind, source.trackNo, marker->markerFrame);
  }

  // Log, player and marker list belong to the caller and have to outlive the placer, which takes
  // no reference count on the player.
  const CJovLog& log_;
  IRovaTimeLineFilePlayer* player_;
  // Empty when the content gives no readable start; marks placed by time are then left out, those
  // placed by an offset are not affected.
  std::optional<LONGLONG> start_;
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers_;
  __int128 num_ = kRateNumerator;
  __int128 den_ = kRateDenominator;
  // Distance from the recording's start to the timeline's frame 0, in 100 ns ticks.
  __int128 recordStartTicks_ = 0;
};

}  // namespace

HRESULT ContentParserMarkerHelper::LoadFromContentParser(const CJovLog& log, IPaxContentParser* content,
                                                         const std::wstring& contentPath,
                                                         IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz,
                                                         std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers) {
  log.Info(L"ContentParserMarkerHelper::LoadFromContentParser()");
  // Emptied before the checks, so a refused content leaves no markers of an earlier one behind.
  markers.clear();
  if (!content) return E_POINTER;
  const LONG channels = content->GetChannelCount();
  if (channels <= 0) return E_FAIL;
  const std::filesystem::path folder = platform::PathFromWide(contentPath).parent_path();
  MarkPlacer placer(log, player, recordStart27MHz, ContentStart(content), markers);

  // Holds the outcome of the latest GetChannel, GetMark or GetMarkItem call. A failed or empty
  // object is passed over and the walk goes on.
  HRESULT result = S_OK;
  for (LONG channelIndex = 0; channelIndex < channels; ++channelIndex) {
    platform::ComPtr<IHdpChannel> channel;
    result = content->GetChannel(channelIndex, channel.ReleaseAndGetAddressOf());
    if (FAILED(result) || !channel) continue;
    for (LONG markIndex = 0; markIndex < channel->GetMarkCount(); ++markIndex) {
      platform::ComPtr<IHdpMark> mark;
      result = channel->GetMark(markIndex, mark.ReleaseAndGetAddressOf());
      if (FAILED(result) || !mark) continue;
      for (LONG itemIndex = 0; itemIndex < mark->GetMarkItemCount(); ++itemIndex) {
        platform::ComPtr<IHdpMarkItem> item;
        result = mark->GetMarkItem(itemIndex, item.ReleaseAndGetAddressOf());
        if (FAILED(result) || !item) continue;
        // The channel index doubles as the player's track number, by which FilesOf looks up the
        // files.
        MarkerSource source{{}, {}, static_cast<INT>(channelIndex)};
        LPCWSTR file = nullptr;
        if (SUCCEEDED(item->GetMarkFile(&file)) && file && *file) {
          const std::filesystem::path path = platform::PathFromWide(file);
          // A relative still path is taken from the folder of the content file.
          source.path = platform::WideFromPath(path.is_absolute() ? path : folder / path);
        }
        if (auto withComment = Ask<IHdpMarkItem4>(item.Get())) {
          LPCWSTR comment = nullptr;
          if (SUCCEEDED(withComment->GetMarkComment(&comment)) && comment) source.comment = comment;
        }
        placer.Place(item.Get(), source);
      }
    }
  }
  placer.ClampToTimeline();
  return result;
}
