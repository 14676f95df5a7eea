#include "JovFilePlayer/frame/openflow/COpenFileTracks.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cwctype>

#include "common/content/ContentPathRules.h"
#include "common/time/FileTimes.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

constexpr INT kFeatureMultiTrack = 6;
constexpr INT64 kUnknown = INT64_MAX;
// File-time ticks (100 ns) to 27 MHz ticks and back.
INT64 To27MHz(LONGLONG fileTime) { return fileTime * 27 / 10; }
LONGLONG ToFileTime(INT64 ticks27MHz) { return ticks27MHz * 10 / 27; }

constexpr LONGLONG kFileTimeOf1970 = 116444736000000000LL;

std::wstring Text(LPCWSTR text) { return text ? text : L""; }

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
  });
}

std::wstring MoviePath(const std::wstring& contentFolder, LPCWSTR path) {
  const std::wstring file = Text(path);
  if (file.empty() || IsAbsoluteContentPath(file) || contentFolder.empty()) return file;
  return CombineContentPath(contentFolder, file);
}

// The movie's type, "MOVIE" when it cannot be read; none without the face.
std::optional<std::wstring> MovieType(IHdpMovie* movie) {
  const auto typed = QueryAs<IHdpMovie2>(movie);
  if (!typed) return std::nullopt;
  LPCWSTR type = nullptr;
  if (FAILED(typed->GetType(&type)) || !type) return std::wstring(L"MOVIE");
  return std::wstring(type);
}

LONG ChannelId(IHdpChannel* channel) {
  LONG id = 0;
  // A value the content file lacks reads as 0.
  (void)channel->GetId(&id);
  return id;
}

LONG MainChannelId(IHdpChannel* channel) {
  const auto second = QueryAs<IHdpChannel2>(channel);
  LONG main = 0;
  if (!second || FAILED(second->GetMainChannelID(&main))) return 0;
  return main == ChannelId(channel) ? 0 : main;
}

std::shared_ptr<CNetConnector> ShareOf(IHdpChannel* channel, IJovLogWriter* log) {
  const auto shared = QueryAs<IHdpChannel3>(channel);
  if (!shared) return nullptr;
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  if (FAILED(shared->GetUserName(&user)) || Text(user).empty()) return nullptr;
  if (FAILED(shared->GetPassword(&password)) || Text(password).empty()) return nullptr;
  return std::make_shared<CNetConnector>(log, Text(user), Text(password));
}

// The local file time of an item's or a section's time, the UTC form preferred.
template <typename Utc, typename Source>
std::optional<LONGLONG> LocalTimeOf(Source* source) {
  if (const auto utc = QueryAs<Utc>(source)) {
    SYSTEMTIME time{};
    if (SUCCEEDED(utc->GetTimeUTC(&time)))
      if (auto local = LocalFileTimeOfUtc(time)) return local;
  }
  SYSTEMTIME time{};
  if (FAILED(source->GetTime(&time))) return std::nullopt;
  return FileTimeOf(time);
}

}  // namespace

struct COpenFileTracks::ChannelFiles {
  IHdpChannel* channel;
  std::wstring contentFolder;
  // Only the movies of this type, compared ignoring case.
  std::optional<std::wstring> movieType;
};

COpenFileTracks::COpenFileTracks(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
                                 IRovaTimeLineFilePlayer* player)
    : product_(product), settings_(settings), log_(log), player_(player) {}

std::vector<std::shared_ptr<CNetConnector>> COpenFileTracks::ShareConnections() const {
  std::vector<std::shared_ptr<CNetConnector>> shares;
  for (const MOVIE_TRACK_INFO_PTR& track : tracks_) shares.push_back(track->share);
  return shares;
}

INT COpenFileTracks::TotalFileCount() const {
  size_t count = 0;
  for (const MOVIE_TRACK_INFO_PTR& track : tracks_) count += track->files.size();
  return static_cast<INT>(count);
}

std::optional<LONGLONG> COpenFileTracks::ReadRecordTime(bool start) {
  ComPtr<IHdpContent> content;
  if (!parser_ || FAILED(parser_->GetContent(content.ReleaseAndGetAddressOf())) || !content) {
    log_.Warn(L"ContentParser GetContent() failed");
    return std::nullopt;
  }
  std::optional<LONGLONG> local;
  if (const auto utc = QueryAs<IHdpContent2>(content.Get())) {
    SYSTEMTIME time{};
    if (SUCCEEDED(start ? utc->GetStartTimeUTC(&time) : utc->GetEndTimeUTC(&time))) local = LocalFileTimeOfUtc(time);
  }
  if (!local) {
    SYSTEMTIME time{};
    if (FAILED(start ? content->GetStartTime(&time) : content->GetEndTime(&time))) {
      if (start)
        log_.Warn(L"ContentParser GetStartTime() failed");
      else
        log_.Warn(L"ContentParser GetEndTime() failed");
      return std::nullopt;
    }
    local = FileTimeOf(time);
    if (!local) {
      log_.Warn(L"SystemTimeToFileTime() failed");
      return std::nullopt;
    }
  }
  const std::optional<SYSTEMTIME> shown = SystemTimeOfFileTime(*local);
  if (!shown) return std::nullopt;
  const int year = shown->wYear, month = shown->wMonth, day = shown->wDay;
  const int hour = shown->wHour, minute = shown->wMinute, second = shown->wSecond;
  if (start)
    log_.Info(L"Record StartTime : %04d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  else
    log_.Info(L"Record EndTime : %04d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return local;
}

void COpenFileTracks::SetContent(const std::wstring& contentPath, IPaxContentParser* parser, INT& movieFileCount,
                                 std::vector<std::wstring>& channelNames) {
  const std::wstring contentFolder = ContentPathFolder(contentPath);
  parser_ = ComPtr<IPaxContentParser>(parser);
  INT64 recordStart = kUnknown;
  if (const std::optional<LONGLONG> start = ReadRecordTime(true)) {
    recordStart = To27MHz(*start);
    log_.Info(L"Record StartTime(27MHz) %I64d", recordStart);
    recordStartTime_ = SystemTimeOfFileTime(*start);
  }

  std::vector<MOVIE_TRACK_INFO_PTR> all;
  std::vector<std::wstring> names;
  INT fileCounter = 0;
  INT64 earliestStart = kUnknown;
  if (product_ && product_->GetPlayerExtraValue() != 0)
    ParserContentChannelPerMovieType(contentFolder, all, fileCounter, earliestStart, names);
  else
    ParserContentChannel(contentFolder, all, fileCounter, earliestStart, names);
  movieFileCount = fileCounter;

  if (settings_ && settings_->GetUseProxyMode()) {
    std::vector<size_t> kept;
    ParseProxyMovieTrackInfoList(all, tracks_, kept);
    // A proxy track's name goes with it, so names and tracks stay in step.
    for (const size_t index : kept)
      if (index < names.size()) channelNames.push_back(names[index]);
  } else {
    tracks_ = std::move(all);
    channelNames.insert(channelNames.end(), names.begin(), names.end());
  }
  PlaceOnTimeline(earliestStart, recordStart);
}

void COpenFileTracks::PlaceOnTimeline(INT64 earliestStart, INT64 recordStart) {
  const bool spansRecording = settings_ && settings_->GetHdxTimeLineApplySection() == 1;
  INT64 origin = earliestStart;
  if (spansRecording) {
    if (recordStart < earliestStart) {
      origin = recordStart;
    } else if (recordStart != kUnknown && recordStart > earliestStart) {
      log_.Warn(
          L"The start time of the video is earlier than the start time of the recording. movie : %I64d, rec : %I64d",
          earliestStart, recordStart);
    }
    const std::optional<LONGLONG> end = ReadRecordTime(false);
    if (end && origin != kUnknown) {
      const INT64 duration = To27MHz(*end - ToFileTime(origin));
      log_.Info(L"Record Duration(27MHz) %I64d", duration);
      if (const auto third = QueryAs<IRovaTimeLineFilePlayer3>(player_.Get())) third->SetMinimumDuration(duration);
    }
  }
  for (const MOVIE_TRACK_INFO_PTR& track : tracks_)
    for (const MOVIE_FILE_INFO_PTR& file : track->files)
      if (file->start != -1) file->start -= origin;
  if (recordStart != kUnknown && earliestStart != kUnknown)
    originOffset_ = spansRecording ? 0 : earliestStart - recordStart;
}

void COpenFileTracks::ParserContentChannel(const std::wstring& contentFolder, std::vector<MOVIE_TRACK_INFO_PTR>& tracks,
                                           INT& fileCounter, INT64& earliestStart,
                                           std::vector<std::wstring>& channelNames) {
  LONG count = parser_->GetChannelCount();
  if (!(product_ && product_->IsPlayerFeatureEnabled(kFeatureMultiTrack)) && count >= 2) {
    log_.Info(L"MultiTrack is not supported. Force to single track mode. HDX track num is %d", static_cast<int>(count));
    count = 1;
  }
  const size_t firstName = channelNames.size();
  for (LONG i = 0; i < count; ++i) channelNames.push_back(platform::FormatWide(L"CH %d", static_cast<int>(i + 1)));
  for (LONG i = 0; i < count; ++i) {
    auto track = std::make_shared<_MOVIE_TRACK_INFO>();
    tracks.push_back(track);
    ComPtr<IHdpChannel> channel;
    if (FAILED(parser_->GetChannel(i, channel.ReleaseAndGetAddressOf())) || !channel) continue;
    LPCWSTR name = nullptr;
    if (SUCCEEDED(channel->GetName(&name)) && !Text(name).empty())
      channelNames[firstName + static_cast<size_t>(i)] = Text(name);
    track->share = ShareOf(channel.Get(), log_.Get());
    if (channel->GetMovieCount() > 0) {
      AddChannelFiles({channel.Get(), contentFolder, std::nullopt}, *track, fileCounter, earliestStart);
    } else {
      track->channelId = ChannelId(channel.Get());
      track->mainChannelId = MainChannelId(channel.Get());
    }
    CheckMarkFiles(channel.Get(), contentFolder, *track);
  }
}

void COpenFileTracks::ParserContentChannelPerMovieType(const std::wstring& contentFolder,
                                                       std::vector<MOVIE_TRACK_INFO_PTR>& tracks, INT& fileCounter,
                                                       INT64& earliestStart, std::vector<std::wstring>& channelNames) {
  struct MOVIE_CHANNEL {
    LONG channel;
    std::wstring movieType;
  };
  std::vector<MOVIE_CHANNEL> pairs;
  for (LONG c = 0; c < parser_->GetChannelCount(); ++c) {
    ComPtr<IHdpChannel> channel;
    if (FAILED(parser_->GetChannel(c, channel.ReleaseAndGetAddressOf())) || !channel) continue;
    for (LONG m = 0; m < channel->GetMovieCount(); ++m) {
      ComPtr<IHdpMovie> movie;
      if (FAILED(channel->GetMovie(m, movie.ReleaseAndGetAddressOf())) || !movie) continue;
      const std::optional<std::wstring> type = MovieType(movie.Get());
      if (!type) continue;
      const bool known = std::any_of(pairs.begin(), pairs.end(), [&](const MOVIE_CHANNEL& pair) {
        return pair.channel == c && EqualIgnoringCase(pair.movieType, *type);
      });
      if (!known) pairs.push_back({c, *type});
    }
  }
  for (size_t t = 0; t < pairs.size(); ++t) {
    channelNames.push_back(platform::FormatWide(L"CH %d", static_cast<int>(t + 1)));
    auto track = std::make_shared<_MOVIE_TRACK_INFO>();
    tracks.push_back(track);
    ComPtr<IHdpChannel> channel;
    if (FAILED(parser_->GetChannel(pairs[t].channel, channel.ReleaseAndGetAddressOf())) || !channel) continue;
    LPCWSTR name = nullptr;
    if (SUCCEEDED(channel->GetName(&name)) && !Text(name).empty())
      channelNames.back() =
          pairs[t].movieType.empty() ? Text(name) : platform::FormatWide(L"%s [%s]", name, pairs[t].movieType.c_str());
    track->share = ShareOf(channel.Get(), log_.Get());
    AddChannelFiles({channel.Get(), contentFolder, pairs[t].movieType}, *track, fileCounter, earliestStart);
    CheckMarkFiles(channel.Get(), contentFolder, *track);
  }
}

void COpenFileTracks::AddChannelFiles(const ChannelFiles& source, _MOVIE_TRACK_INFO& track, INT& fileCounter,
                                      INT64& earliestStart) {
  for (LONG m = 0; m < source.channel->GetMovieCount(); ++m) {
    ComPtr<IHdpMovie> movie;
    if (FAILED(source.channel->GetMovie(m, movie.ReleaseAndGetAddressOf())) || !movie) continue;
    if (source.movieType) {
      const std::optional<std::wstring> type = MovieType(movie.Get());
      if (!type || !EqualIgnoringCase(*type, *source.movieType)) continue;
    }
    for (LONG i = 0; i < movie->GetMovieItemCount(); ++i) {
      ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf())) || !item) continue;
      const auto sectioned = QueryAs<IHdpMovieItem3>(item.Get());
      if (sectioned && sectioned->GetSectionCount() > 0) {
        for (LONG s = 0; s < sectioned->GetSectionCount(); ++s) {
          ComPtr<IHdpMovieFileSection> section;
          if (SUCCEEDED(sectioned->GetSection(s, section.ReleaseAndGetAddressOf())) && section)
            AddFile(source, movie.Get(), item.Get(), section.Get(), track, fileCounter, earliestStart);
        }
      } else {
        AddFile(source, movie.Get(), item.Get(), nullptr, track, fileCounter, earliestStart);
      }
    }
  }
}

void COpenFileTracks::AddFile(const ChannelFiles& source, IHdpMovie* movie, IHdpMovieItem* item,
                              IHdpMovieFileSection* section, _MOVIE_TRACK_INFO& track, INT& fileCounter,
                              INT64& earliestStart) {
  auto file = std::make_shared<_MOVIE_FILE_INFO>();
  const std::optional<LONGLONG> local =
      section ? LocalTimeOf<IHdpMovieFileSection2>(section) : LocalTimeOf<IHdpMovieItem4>(item);
  if (local) {
    file->start = To27MHz(*local);
    earliestStart = std::min(earliestStart, file->start);
  }
  LPCWSTR path = nullptr;
  // A field the content file lacks reads as 0 (no path: the file then fails
  // its open).
  (void)item->GetMovieFile(&path);
  file->path = MoviePath(source.contentFolder, path);
  (void)movie->GetMultiSaveID(&file->multiSaveId);

  const LONG channelId = ChannelId(source.channel);
  LONG movieId = 0;
  (void)movie->GetId(&movieId);
  LONG itemIndex = 0;
  (void)item->GetIndex(&itemIndex);
  if (section) {
    LONG sectionIndex = 0;
    (void)section->GetIndex(&sectionIndex);
    file->fileTag = SectionFileTag(channelId, movieId, sectionIndex, itemIndex);
    LONG in = 0;
    LONG out = 0;
    if (SUCCEEDED(section->GetInOutTime(&in, &out)))
      file->sectionTime = _MOVIE_FILE_INFO::TimeRange{INT64{in} * 27000, (INT64{out} - in) * 27000};
    if (SUCCEEDED(section->GetInOutFrame(&in, &out))) file->sectionFrames = _MOVIE_FILE_INFO::FrameRange{in, out - in};
  } else {
    file->fileTag = ItemFileTag(channelId, movieId, itemIndex);
  }
  // The share is connected when it can be; a file still out of reach fails its open.
  if (track.share) (void)track.share->CheckAccess(file->path);
  track.channelId = channelId;
  track.mainChannelId = MainChannelId(source.channel);
  track.files.push_back(std::move(file));
  ++fileCounter;
}

void COpenFileTracks::CheckMarkFiles(IHdpChannel* channel, const std::wstring& contentFolder,
                                     _MOVIE_TRACK_INFO& track) {
  if (!track.share) return;
  for (LONG m = 0; m < channel->GetMarkCount(); ++m) {
    ComPtr<IHdpMark> mark;
    if (FAILED(channel->GetMark(m, mark.ReleaseAndGetAddressOf())) || !mark) continue;
    for (LONG i = 0; i < mark->GetMarkItemCount(); ++i) {
      ComPtr<IHdpMarkItem> item;
      LPCWSTR path = nullptr;
      if (SUCCEEDED(mark->GetMarkItem(i, item.ReleaseAndGetAddressOf())) && item && SUCCEEDED(item->GetMarkFile(&path)))
        (void)track.share->CheckAccess(MoviePath(contentFolder, path));
    }
  }
}

void COpenFileTracks::ParseProxyMovieTrackInfoList(const std::vector<MOVIE_TRACK_INFO_PTR>& all,
                                                   std::vector<MOVIE_TRACK_INFO_PTR>& mainTracks,
                                                   std::vector<size_t>& keptIndexes) {
  log_.Info(L"ParseProxyMovieTrackInfoList()");
  // A main channel ID of 0 names no channel, even one whose own ID is 0.
  const auto isProxy = [&](const MOVIE_TRACK_INFO_PTR& track) {
    return track->mainChannelId != 0 && std::any_of(all.begin(), all.end(), [&](const MOVIE_TRACK_INFO_PTR& other) {
             return other->channelId == track->mainChannelId;
           });
  };
  std::vector<MOVIE_TRACK_INFO_PTR> proxies;
  for (size_t i = 0; i < all.size(); ++i) {
    if (isProxy(all[i])) {
      proxies.push_back(all[i]);
    } else {
      mainTracks.push_back(all[i]);
      keptIndexes.push_back(i);
    }
  }
  if (proxies.empty()) {
    log_.Info(L"proxy channel not found");
    return;
  }
  log_.Info(L"proxy channel found");
  for (const MOVIE_TRACK_INFO_PTR& main : mainTracks) {
    for (const MOVIE_TRACK_INFO_PTR& proxy : proxies) {
      if (proxy->mainChannelId != main->channelId) continue;
      log_.Info(L"channel ID %d is proxy channel of channel ID %d", static_cast<int>(proxy->channelId),
                static_cast<int>(main->channelId));
      if (proxy->files.size() != main->files.size()) {
        log_.Warn(L"proxy channel movie file count is not match main channel");
        continue;
      }
      const bool sameIds = std::equal(
          main->files.begin(), main->files.end(), proxy->files.begin(),
          [](const MOVIE_FILE_INFO_PTR& a, const MOVIE_FILE_INFO_PTR& b) { return a->multiSaveId == b->multiSaveId; });
      if (!sameIds) {
        log_.Warn(L"proxy multiSaveID is not match");
        continue;
      }
      for (size_t f = 0; f < main->files.size(); ++f) {
        main->files[f]->proxyPath = proxy->files[f]->path;
        log_.Info(L"proxy found. org : %s, proxy : %s", main->files[f]->path.c_str(), proxy->files[f]->path.c_str());
      }
    }
  }
}

void COpenFileTracks::SetMovieFiles(const std::vector<std::wstring>& paths, std::vector<std::wstring>& channelNames) {
  auto track = std::make_shared<_MOVIE_TRACK_INFO>();
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!firstMovieFileTime_) {
      struct stat status {};
      if (::stat(platform::WideToUtf8(paths[i]).c_str(), &status) == 0 && S_ISREG(status.st_mode))
        firstMovieFileTime_ = kFileTimeOf1970 + static_cast<LONGLONG>(status.st_mtim.tv_sec) * kFileTimeTicksPerSecond +
                              status.st_mtim.tv_nsec / 100;
    }
    auto file = std::make_shared<_MOVIE_FILE_INFO>();
    file->path = paths[i];
    file->fileTag = i + 1;
    track->files.push_back(std::move(file));
    channelNames.push_back(L"CH 1");
  }
  tracks_.push_back(std::move(track));
}
