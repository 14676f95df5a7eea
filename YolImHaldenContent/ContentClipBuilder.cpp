// The build step of a content clip record: the files of the package, the
// title and the chapters. The user, medical and DICOM information are read in
// ContentClipUserInfo.cpp.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "YolImHaldenContent/ContentCheckSum.h"
#include "YolImHaldenContent/ContentClipModel.h"
#include "YolImHaldenContent/ContentClipUserInfo.h"
#include "YolImHaldenContent/ContentModelWalk.h"
#include "YolImHaldenContent/ContentPaths.h"
#include "common/files/FileAccess.h"
#include "platform/text/Utf.h"

namespace {

// Holds a sum at the end of the LONG range instead of letting it wrap: 2147483647 + 1000 stays
// 2147483647.
LONG ClampToLong(INT64 value) {
  return static_cast<LONG>(
      std::clamp<INT64>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// A missing path or a folder counts as 0 bytes, so it does not disturb the total size.
LONGLONG SizeOf(const std::wstring& path) {
  FileFacts facts;
  if (PathFacts(path, facts) != 0 || facts.folder) return 0;
  return static_cast<LONGLONG>(facts.size);
}

// The match is exact and case-sensitive; null is not side by side.
bool IsSideBySide(LPCWSTR type) { return type && std::wstring_view(type) == L"SBS"; }

class Builder {
 public:
  Builder(const ContentClipSetup& setup, ContentClipModel& model)
      : setup_(setup),
        model_(model),
        log_(setup.log),
        name_(setup.importerName.c_str()),
        folder_(ContentFolderOf(setup.contentPath)) {}

  HRESULT Run() {
    log_.Info(L"[%s] parse hdx file : %s", name_, setup_.contentPath.c_str());
    // The content file itself starts the total; thumbnails, movies and stills are added to it as
    // they are found.
    model_.totalSize = SizeOf(setup_.contentPath);
    // The file name is the fallback title, replaced below only when the content gives a name that
    // is not empty.
    model_.title = FileStem(setup_.contentPath);
    platform::ComPtr<IHdpContent> content;
    HRESULT hr = setup_.parser->GetContent(content.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    LPCWSTR name = nullptr;
    if (content && SUCCEEDED(content->GetName(&name)) && name && *name) model_.title = name;

    hr = S_OK;
    // The assignment inside SUCCEEDED keeps the failure in hr and ends the walk at the first
    // channel that fails.
    ForEachChannel(setup_.parser.Get(), [&](IHdpChannel* channel) { return SUCCEEDED(hr = AddMovies(channel)); });
    if (FAILED(hr)) return hr;
    // Catches a stop that was set after the last movie item was checked, or when there were no
    // items to check.
    if (IsStopSet(setup_.stop)) return E_ABORT;
    ForEachChannel(setup_.parser.Get(), [&](IHdpChannel* channel) {
      AddStills(channel);
      return true;
    });
    // Tags were gathered in walk order over both passes; sorting makes them independent of it.
    // Duplicates stay.
    if (setup_.multiChannel) std::sort(model_.tags.begin(), model_.tags.end());
    return ReadContentUserInfo(setup_, model_);
  }

 private:
  // The full path of a file the content names, or nullopt (logged) for a
  // name that leaves the package folder.
  std::optional<std::wstring> Resolve(LPCWSTR name) {
    std::optional<std::wstring> path = ResolveContentFile(folder_, name);
    if (!path) log_.Warn(L"[%s] file outside the content folder is treated as missing : %s", name_, name);
    return path;
  }

  // Collects only the remark values, as tags. An element without the remark interface adds
  // nothing.
  void AddRemarks(IUnknown* element) {
    if (!setup_.multiChannel) return;
    auto remarks = FaceOf<IHdpCommonRemark>(element);
    if (!remarks) return;
    const LONG count = remarks->GetRemarkCount();
    for (LONG i = 0; i < count; ++i) {
      LPCWSTR value = nullptr;
      if (SUCCEEDED(remarks->GetRemark(i, nullptr, nullptr, &value)) && value) model_.tags.emplace_back(value);
    }
  }

  ChannelInfo* ChannelOf(IHdpChannel* channel) {
    if (!setup_.multiChannel) return nullptr;
    LONG id = 0;
    (void)channel->GetId(&id);  // a channel without an id is channel 0
    for (ChannelInfo& known : model_.channels)
      if (known.id == id) return &known;
    model_.channels.push_back({});
    model_.channels.back().id = id;
    return &model_.channels.back();
  }

  // Each chapter goes into the model-wide list. Version 2 also stores it with its channel, while
  // version 1 records the path for copying.
  void AddChapter(ChannelInfo* channel, const std::wstring& path, LONG time) {
    model_.chapters.push_back({path, time});
    if (channel)
      channel->chapters.push_back({path, time});
    else
      model_.copyPaths.push_back(path);
  }

  HRESULT AddMovies(IHdpChannel* channel) {
    ChannelInfo* info = ChannelOf(channel);
    AddRemarks(channel);
    LPCWSTR thumbnail = nullptr;
    if (SUCCEEDED(channel->GetThumbnailFile(&thumbnail)) && thumbnail && *thumbnail) {
      if (const auto path = Resolve(thumbnail)) {
        log_.Info(L"[%s] parse thumbnail file : %s", name_, path->c_str());
        model_.totalSize += SizeOf(*path);
        AddChapter(info, *path, -1);
      }
    }
    HRESULT hr = S_OK;
    IHdpMovie* lastMovie = nullptr;
    ForEachMovieItem(channel, [&](IHdpMovie* movie, IHdpMovieItem* item) {
      // Stores E_ABORT and returns false in one step, which ends the walk.
      if (IsStopSet(setup_.stop)) return SUCCEEDED(hr = E_ABORT);
      // A movie's remarks are added once, when the walk reaches its first item. This relies on the
      // items of one movie following one another.
      if (movie != lastMovie) AddRemarks(lastMovie = movie);
      AddRemarks(item);
      hr = AddMovie(info, item);
      return SUCCEEDED(hr);
    });
    if (info) model_.longestChannelMs = std::max(model_.longestChannelMs, info->totalMs);
    return hr;
  }

  // An item without a usable file is skipped with S_OK, so one bad entry does not end the build.
  // The only failure returned is E_ABORT.
  HRESULT AddMovie(ChannelInfo* channel, IHdpMovieItem* item) {
    if (setup_.multiChannel) {
      platform::ComPtr<IHdpVideo> video;
      LPCWSTR stereo = nullptr;
      if (SUCCEEDED(item->GetVideo(video.ReleaseAndGetAddressOf())))
        if (auto video2 = FaceOf<IHdpVideo2>(video.Get()); video2 && SUCCEEDED(video2->GetStereoscopics(&stereo)))
          model_.is3D = model_.is3D || IsSideBySide(stereo);
    }
    LPCWSTR file = nullptr;
    if (FAILED(item->GetMovieFile(&file)) || !file || !*file) return S_OK;
    const auto path = Resolve(file);
    if (!path) return S_OK;
    log_.Info(L"[%s] parse movie file : %s", name_, path->c_str());
    model_.totalSize += SizeOf(*path);
    LONG duration = 0;
    // With a non-zero setting the movie is not opened for its length, and it is listed with
    // duration 0.
    if (setup_.useRecordingTotalDuration == 0) {
      const MovieDurationRequest request{*path, folder_, name_, setup_.reader, setup_.stop, &log_};
      // A movie whose length cannot be read is left out of the list, though its size is already
      // counted. If stop is set, the failure is taken as a cancel instead.
      if (FAILED(ReadMovieDuration(request, &duration))) return IsStopSet(setup_.stop) ? E_ABORT : S_OK;
    }
    if (channel) {
      channel->movies.push_back({*path, duration});
      // Widened to INT64 before adding, so the sum cannot overflow before it is clamped.
      channel->totalMs = ClampToLong(INT64{channel->totalMs} + duration);
    } else {
      model_.movies.push_back({*path, duration});
    }
    return S_OK;
  }

  void AddStills(IHdpChannel* channel) {
    ChannelInfo* info = ChannelOf(channel);
    // The upper limit for a link's item index. For version 1 it counts the movies of all channels,
    // since they share one list.
    const std::size_t collected = info ? info->movies.size() : model_.movies.size();
    IHdpMark* lastMark = nullptr;
    ForEachMarkItem(channel, [&](IHdpMark* mark, IHdpMarkItem* item) {
      if (mark != lastMark) AddRemarks(lastMark = mark);
      AddRemarks(item);
      if (setup_.multiChannel) {
        LPCWSTR stereo = nullptr;
        if (auto item2 = FaceOf<IHdpMarkItem2>(item); item2 && SUCCEEDED(item2->GetStereoImageType(&stereo)))
          model_.is3D = model_.is3D || IsSideBySide(stereo);
      }
      LPCWSTR file = nullptr;
      std::optional<std::wstring> path;
      if (SUCCEEDED(item->GetMarkFile(&file)) && file && *file) {
        path = Resolve(file);
        // A refused name drops the still altogether, whereas a mark without a file name goes on
        // and can still become a chapter through its link.
        if (!path) return true;
        log_.Info(L"[%s] parse still file : %s", name_, path->c_str());
        model_.totalSize += SizeOf(*path);
      }
      platform::ComPtr<IHdpLinkedMovie> link;
      // Only the first linked movie is used. Without one, a still needs a file of its own and is
      // added unplaced.
      if (item->GetLinkedMovieCount() <= 0 || FAILED(item->GetLinkedMovie(0, link.ReleaseAndGetAddressOf())) || !link) {
        if (path) AddChapter(info, *path, -1);
        return true;
      }
      // A placed mark without a still file becomes a chapter with an empty path.
      if (const std::optional<LONG> time = PlaceStill(channel, link.Get(), collected))
        AddChapter(info, path.value_or(std::wstring()), *time);
      return true;
    });
  }

  // The still's time on the channel's timeline; nullopt when it is not added.
  static std::optional<LONG> PlaceStill(IHdpChannel* channel, IHdpLinkedMovie* link, std::size_t collected) {
    LONG id = 0;
    LONG index = 0;
    LONG timeOffset = 0;
    const bool hasTimeOffset = SUCCEEDED(link->GetTimeOffset(&timeOffset));
    const bool linked = SUCCEEDED(link->GetIdAndIndex(&id, &index));
    // With index -1 the time offset is taken as the timeline position as it stands, with no movie
    // durations added.
    if (linked && index == -1) return hasTimeOffset ? std::optional<LONG>(timeOffset) : std::nullopt;
    // Only 1 to the number of movies collected names an item; anything else
    // would read outside the movie's item list.
    if (!linked || index < 1 || static_cast<std::size_t>(index) > collected) return hasTimeOffset ? timeOffset : -1;

    // The frame offset is preferred; the time offset serves only when no frame position can be
    // worked out.
    std::optional<INT64> start = FrameOffsetMs(channel, link, id, index);
    if (!start && hasTimeOffset) start = timeOffset;
    if (!start) return std::nullopt;
    // For frame 300 at 30 frames per second in item 2 of movie 2, the start is 10000 ms. If movie
    // 1 has items of 60000 and 30000 ms and the first item of movie 2 lasts 20000 ms, 110000 is
    // added and the still lies at 120000 ms.
    return ClampToLong(*start + DurationBefore(channel, id, index));
  }

  // Turns the link's frame number into milliseconds within its own item. The link counts items
  // from 1 and GetMovieItem from 0, hence index - 1.
  static std::optional<INT64> FrameOffsetMs(IHdpChannel* channel, IHdpLinkedMovie* link, LONG id, LONG index) {
    LONG frames = 0;
    platform::ComPtr<IHdpMovie> movie;
    platform::ComPtr<IHdpMovieItem> item;
    platform::ComPtr<IHdpVideo> video;
    double rate = 0;
    if (FAILED(link->GetFrameOffset(&frames)) || FAILED(channel->FindMovie(id, movie.ReleaseAndGetAddressOf())) ||
        FAILED(movie->GetMovieItem(index - 1, item.ReleaseAndGetAddressOf())) ||
        FAILED(item->GetVideo(video.ReleaseAndGetAddressOf())) || FAILED(video->GetFrameRate(&rate)))
      return std::nullopt;
    // A rate of 0 (or not a number) would divide by zero.
    if (!(rate > 0) || !std::isfinite(rate)) return std::nullopt;
    // Fractions are cut off, not rounded: 100 frames at 29.97 give 3336.67, so 3336.
    const double ms = std::trunc(static_cast<double>(frames) * 1000.0 / rate);
    // Checked before the cast, because converting a double beyond the integer's range is
    // undefined; a tiny rate can produce one.
    if (std::fabs(ms) > static_cast<double>(std::numeric_limits<LONG>::max())) return std::nullopt;
    return static_cast<INT64>(ms);
  }

  // The stated durations of the movies with ids 1 to id - 1 (the first movie
  // of each id, as a lookup by id finds it) and of the items before the
  // linked one in the movie with that id.
  static INT64 DurationBefore(IHdpChannel* channel, LONG id, LONG index) {
    INT64 total = 0;
    std::set<LONG> counted;
    const LONG movies = channel->GetMovieCount();
    for (LONG m = 0; m < movies; ++m) {
      platform::ComPtr<IHdpMovie> movie;
      LONG movieId = 0;
      if (FAILED(channel->GetMovie(m, movie.ReleaseAndGetAddressOf())) || FAILED(movie->GetId(&movieId))) continue;
      // Movies may come in any order, as they are chosen by id and not by position. The failed
      // insert skips a repeated id.
      if (movieId < 1 || movieId > id || !counted.insert(movieId).second) continue;
      // For the linked movie only the items ahead of the linked one count: index 3 takes items 0
      // and 1. Earlier movies count in full.
      const LONG items = movieId == id ? std::min(index - 1, movie->GetMovieItemCount()) : movie->GetMovieItemCount();
      for (LONG i = 0; i < items; ++i) {
        platform::ComPtr<IHdpMovieItem> item;
        LONG duration = 0;
        if (SUCCEEDED(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf())) && SUCCEEDED(item->GetDuration(&duration)))
          total += duration;
      }
    }
    return total;
  }

  const ContentClipSetup& setup_;
  ContentClipModel& model_;
  const CJovLog& log_;
  // Points into setup_.importerName, so the setup must outlive the builder and keep that string
  // unchanged.
  const wchar_t* name_;
  const std::wstring folder_;
};

}  // namespace

HRESULT BuildContentClip(const ContentClipSetup& setup, ContentClipModel& model) {
  // Checked here because Run uses the parser without a test.
  if (!setup.parser) return E_POINTER;
  return Builder(setup, model).Run();
}
