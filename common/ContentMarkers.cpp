/*
 * Turns the marks of a parsed content description into clip markers that carry a frame number.
 * LoadContentMarkers walks channels, then marks, then mark items, and gathers path, comment and
 * track of an item before choosing how to place it. An item is placed either by its time from the
 * content's start or, when its link names no movie, by the link's own offset. Times are compared
 * as 100 ns ticks on the local clock, so UTC values are shifted first. Frame -1 stands for a time
 * before the start or an offset of -1.
 */
#include "common/ContentMarkers.h"

#include <ctime>
#include <optional>

#include "HdpContentMark.h"
#include "PaxContentParser.h"
#include "common/CivilDate.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/text/WideField.h"

namespace {

// Without a player the markers stand on the NTSC frame grid.
constexpr LONGLONG kRateNumerator = 30000;
constexpr LONGLONG kRateDenominator = 1001;
constexpr LONGLONG kTicksPerMillisecond = 10000;

// Takes the fields as they stand, without any zone shift, so the plain times of a record or item
// are treated as local already.
std::optional<LONGLONG> TicksOf(const SYSTEMTIME& time) {
  const std::optional<std::int64_t> ms = civil::MillisecondsSince1601(time);
  if (!ms) return std::nullopt;
  return *ms * kTicksPerMillisecond;
}

// A UTC time as the local time of this machine, in 100 ns ticks since 1601.
std::optional<LONGLONG> LocalTicksOfUtc(const SYSTEMTIME& utc) {
  const std::optional<std::int64_t> ms = civil::MillisecondsSince1601(utc);
  if (!ms) return std::nullopt;
  constexpr std::int64_t kMsFrom1601To1970 = 11644473600000LL;
  // time_t counts from 1970, so the 1601 base is taken off first: 11644473601000 ms becomes second
  // 1. The cut milliseconds matter only for finding the zone offset; the result is built from the
  // full value.
  const std::time_t seconds = static_cast<std::time_t>((*ms - kMsFrom1601To1970) / 1000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  // tm_gmtoff is the offset in seconds east of UTC at that very moment, daylight saving included.
  // One hour east gives 3600, which adds 3600000 ms.
  return (*ms + static_cast<std::int64_t>(local.tm_gmtoff) * 1000) * kTicksPerMillisecond;
}

// The result is null when source is null or does not offer the interface, so callers test the
// pointer and need no HRESULT.
template <typename Interface, typename Source>
platform::ComPtr<Interface> Ask(Source* source) {
  platform::ComPtr<Interface> face;
  if (source) source->QueryInterface(platform::IidOf<Interface>(), face.ReleaseAndGetVoidAddress());
  return face;
}

std::optional<LONGLONG> ContentStart(IPaxContentParser* content) {
  platform::ComPtr<IHdpContent> record;
  if (FAILED(content->GetContent(record.ReleaseAndGetAddressOf())) || !record) return std::nullopt;
  // The UTC start is preferred. When the interface is absent, the call fails or the time does not
  // convert, control falls through to the plain start time.
  if (auto utc = Ask<IHdpContent2>(record.Get())) {
    SYSTEMTIME time{};
    if (SUCCEEDED(utc->GetStartTimeUTC(&time))) {
      if (auto local = LocalTicksOfUtc(time)) return local;
    }
  }
  SYSTEMTIME time{};
  if (FAILED(record->GetStartTime(&time))) return std::nullopt;
  return TicksOf(time);
}

std::optional<LONGLONG> MarkTime(IHdpMarkItem* item) {
  if (auto utc = Ask<IHdpMarkItem5>(item)) {
    SYSTEMTIME time{};
    if (SUCCEEDED(utc->GetTimeUTC(&time))) {
      if (auto local = LocalTicksOfUtc(time)) return local;
    }
  }
  SYSTEMTIME time{};
  if (FAILED(item->GetTime(&time))) return std::nullopt;
  return TicksOf(time);
}

struct MarkerSource {
  std::wstring path;
  std::wstring comment;
  INT trackNo;
};

}  // namespace

HRESULT LoadContentMarkers(const CJovLog& log, IPaxContentParser* content, const std::wstring& contentPath,
                           std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers) {
  log.Info(L"ContentParserMarkerHelper::LoadFromContentParser()");
  // Emptied before the checks, so an early error return leaves no markers of an earlier content
  // behind.
  markers.clear();
  if (!content) return E_POINTER;
  const LONG channels = content->GetChannelCount();
  if (channels <= 0) return E_FAIL;
  const std::filesystem::path folder = platform::PathFromWide(contentPath).parent_path();
  // Read once for all items. A missing start does not end the load: it only drops items that are
  // placed by time.
  const std::optional<LONGLONG> start = ContentStart(content);

  auto append = [&](const MarkerSource& source, INT frame, const wchar_t* kind) {
    auto marker = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
    if (!platform::CopyToWideField(marker->filePath, source.path)) {
      log.Warn(L"%s: still file path too long, marker left out", kind);
      return;
    }
    // A comment is shown only; one longer than its field is cut.
    const std::wstring_view comment(source.comment);
    // One element is kept for the terminating zero.
    platform::CopyToWideField(marker->markComment, comment.substr(0, std::size(marker->markComment) - 1));
    marker->trackNo = source.trackNo;
    marker->markerFrame = frame;
    marker->markerType = JOV_MARKER_TYPE_CLIP;
    markers.push_back(marker);
    log.Info(L"%s. track : %d, pos : %d", kind, source.trackNo, frame);
  };
  auto placeByTime = [&](IHdpMarkItem* item, const MarkerSource& source) {
    const std::optional<LONGLONG> time = MarkTime(item);
    if (!time || !start) {
      log.Warn(L"No creation time has been set for the marker. track : %d", source.trackNo);
      return;
    }
    const LONGLONG since = *time - *start;
    // The product is formed before the divisions to keep the fraction, and the frame is rounded
    // down. Two seconds are 20000000 ticks: times 30000 / 1001 gives 599400599, and divided by
    // 10000000 that is frame 59.
    const INT frame =
        since < 0 ? -1 : static_cast<INT>((kRateNumerator * since / kRateDenominator) / (kTicksPerMillisecond * 1000));
    append(source, frame, L"add marker");
  };

  HRESULT result = S_OK;
  for (LONG channelIndex = 0; channelIndex < channels; ++channelIndex) {
    platform::ComPtr<IHdpChannel> channel;
    result = content->GetChannel(channelIndex, channel.ReleaseAndGetAddressOf());
    // A channel that cannot be fetched is passed over so that the others still give their markers;
    // marks and items are handled the same way.
    if (FAILED(result) || !channel) continue;
    for (LONG markIndex = 0; markIndex < channel->GetMarkCount(); ++markIndex) {
      platform::ComPtr<IHdpMark> mark;
      result = channel->GetMark(markIndex, mark.ReleaseAndGetAddressOf());
      if (FAILED(result) || !mark) continue;
      for (LONG itemIndex = 0; itemIndex < mark->GetMarkItemCount(); ++itemIndex) {
        platform::ComPtr<IHdpMarkItem> item;
        result = mark->GetMarkItem(itemIndex, item.ReleaseAndGetAddressOf());
        if (FAILED(result) || !item) continue;
        MarkerSource source{{}, {}, static_cast<INT>(channelIndex)};
        LPCWSTR file = nullptr;
        if (SUCCEEDED(item->GetMarkFile(&file)) && file && *file) {
          // A relative name is resolved against the folder of the content file, not the working
          // directory.
          const std::filesystem::path path = platform::PathFromWide(file);
          source.path = platform::WideFromPath(path.is_absolute() ? path : folder / path);
        }
        if (auto withComment = Ask<IHdpMarkItem4>(item.Get())) {
          LPCWSTR comment = nullptr;
          if (SUCCEEDED(withComment->GetMarkComment(&comment)) && comment) source.comment = comment;
        }
        platform::ComPtr<IHdpLinkedMovie> link;
        // Only the first link counts. The order of the tests matters: the link is fetched only
        // when there is one, and looked at only after the fetch succeeded.
        if (item->GetLinkedMovieCount() <= 0 || FAILED(item->GetLinkedMovie(0, link.ReleaseAndGetAddressOf())) ||
            !link) {
          placeByTime(item.Get(), source);
          continue;
        }
        LONG movieId = 0;
        LONG movieIndex = 0;
        if (SUCCEEDED(link->GetIdAndIndex(&movieId, &movieIndex)) && movieIndex == -1) {
          LONG offset = 0;
          if (FAILED(link->GetTimeOffset(&offset))) continue;
          // The offset is in milliseconds, and -1 is passed on as frame -1 instead of being
          // scaled. An offset of 1000 gives 29970, then frame 29.
          const INT frame = offset == -1 ? -1 : static_cast<INT>((kRateNumerator * offset / kRateDenominator) / 1000);
          append(source, frame, L"add not movie linked marker");
          continue;
        }
        // Without a player no movie file can be matched.
        placeByTime(item.Get(), source);
      }
    }
  }
  return result;
}
