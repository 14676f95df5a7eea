/*
 * Answers a clip record's queries from the model that Build filled, with the setup's multiChannel
 * flag choosing between the flat movie list and the lists per channel. The template's methods
 * serve both record classes, and the per-channel queries at the end belong to CClipInfoParserV2
 * alone. Strings are handed out as pointers into the record, so callers must not free them or use
 * them after its release.
 */
#include "YolImHaldenContent/CClipInfoParser.h"

#include <algorithm>
#include <limits>

#include "YolImHaldenContent/RecordTimes.h"
#include "platform/com/Boundary.h"

template <typename... Faces>
HRESULT CContentClipRecord<Faces...>::QueryInterface(REFIID iid, void** out) noexcept try {
  if (!out) return E_POINTER;
  // Some interfaces are implemented by separate objects the record holds, so the query is passed
  // to them. A part that is absent gives E_NOINTERFACE with the out pointer already cleared.
  const auto passOn = [&](IUnknown* holder) {
    *out = nullptr;
    return holder ? holder->QueryInterface(iid, out) : E_NOINTERFACE;
  };
  if (iid == IID_IYolClipMedicalInfo) return passOn(model_.medical.Get());
  if (iid == IID_IJovLogWriter) return passOn(setup_.log.Get());
  if (iid == IID_IYolClipAdditionalInfo || iid == IID_IYolClipUserMovieChapterInfo ||
      iid == IID_IYolClipUserMovieInOutInfo || iid == IID_IYolClipSceneMovieChapterInfo)
    return passOn(model_.additional.Get());
  if (setup_.multiChannel && iid == IID_IYolClipDicomInfo) return passOn(model_.dicom.Get());
  return platform::ComObject<IYolClipInfo, IYolClipInfoSetter, IYolClipCopyInfo, Faces...>::QueryInterface(iid, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}

template <typename... Faces>
HRESULT CContentClipRecord<Faces...>::GetRecordDate(SYSTEMTIME* date) noexcept try {
  return ContentRecordDate(setup_.parser.Get(), date);
} catch (...) {
  return platform::ResultOfCurrentException();
}

template <typename... Faces>
LONG CContentClipRecord<Faces...>::GetDuration() noexcept try {
  const auto fromMovies = [&] {
    if (setup_.multiChannel) return model_.longestChannelMs / 1000;
    INT64 total = 0;
    for (const MovieFileInfo& movie : model_.movies) total += movie.durationMs;
    // The sum is taken in milliseconds and 64 bits before dividing, so two movies of 1500 ms give
    // 3 seconds, and a total too large for LONG is capped instead of wrapping.
    return static_cast<LONG>(std::min<INT64>(total / 1000, std::numeric_limits<LONG>::max()));
  };
  if (setup_.useRecordingTotalDuration == 0) return fromMovies();
  if (const std::optional<LONG> seconds = ContentRecordedSeconds(setup_.parser.Get())) return *seconds;
  // Reached when the setting asks for the recorded time but the content file yields none.
  // Multi-channel clips then fall back to their longest channel, single-channel clips report 0.
  return setup_.multiChannel ? fromMovies() : 0;
} catch (...) {
  return 0;
}

template <typename... Faces>
HRESULT CContentClipRecord<Faces...>::AddPreset(LPCWSTR name, const GUID* id) noexcept try {
  if (!id) return E_POINTER;
  return platform::GuardResult([&] {
    presets_.Add(name, *id);
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The leading 1 is the content file itself. The terms must match the lists GetCopyPath walks, as
// callers use this count as the bound for its index.
template <typename... Faces>
ULONG CContentClipRecord<Faces...>::GetCopyPathCount() noexcept {
  if (!setup_.multiChannel) return static_cast<ULONG>(1 + model_.copyPaths.size() + model_.movies.size());
  std::size_t movies = 0;
  for (const ChannelInfo& channel : model_.channels) movies += channel.movies.size();
  return static_cast<ULONG>(1 + model_.chapters.size() + movies);
}

// Maps one running index onto several lists by subtracting the size of each list passed. With 2
// chapters and channels of 1 and 3 movies, index 4 leaves 3, then 1 after the chapters, then 0
// after the first channel: the first movie of the second channel.
template <typename... Faces>
LPCWSTR CContentClipRecord<Faces...>::GetCopyPath(ULONG index) noexcept {
  if (index == 0) return setup_.contentPath.c_str();
  std::size_t rest = index - 1;
  if (!setup_.multiChannel) {
    if (rest < model_.copyPaths.size()) return model_.copyPaths[rest].c_str();
    rest -= model_.copyPaths.size();
    return rest < model_.movies.size() ? model_.movies[rest].path.c_str() : nullptr;
  }
  if (rest < model_.chapters.size()) return model_.chapters[rest].path.c_str();
  rest -= model_.chapters.size();
  for (const ChannelInfo& channel : model_.channels) {
    if (rest < channel.movies.size()) return channel.movies[rest].path.c_str();
    rest -= channel.movies.size();
  }
  return nullptr;
}

// The template's larger methods are defined here and not in the header, so each list of extra
// interfaces in use needs its instantiation in this file, or linking fails.
template class CContentClipRecord<>;
template class CContentClipRecord<IYolClipMultiChannelMovieInfo, IYolClipTagTextInfo>;

const MovieFileInfo* CClipInfoParserV2::Movie(ULONG channel, ULONG index) const noexcept {
  if (channel >= model_.channels.size() || index >= model_.channels[channel].movies.size()) return nullptr;
  return &model_.channels[channel].movies[index];
}

HRESULT CClipInfoParserV2::GetChannelDuration(ULONG channel, LONG* duration) noexcept {
  if (!duration) return E_POINTER;
  if (channel >= model_.channels.size()) return E_INVALIDARG;
  LONG seconds = 0;
  // Each movie is cut to whole seconds before adding, so the result equals the sum of what
  // GetMovieDuration reports for the channel.
  for (const MovieFileInfo& movie : model_.channels[channel].movies) seconds += movie.durationMs / 1000;
  *duration = seconds;
  return S_OK;
}

HRESULT CClipInfoParserV2::GetMovieCount(ULONG channel, LONG* count) noexcept {
  if (!count) return E_POINTER;
  if (channel >= model_.channels.size()) return E_INVALIDARG;
  *count = static_cast<LONG>(model_.channels[channel].movies.size());
  return S_OK;
}

HRESULT CClipInfoParserV2::GetMoviePath(ULONG channel, ULONG index, LPCWSTR* path) noexcept {
  if (!path) return E_POINTER;
  const MovieFileInfo* movie = Movie(channel, index);
  if (!movie) return E_INVALIDARG;
  *path = movie->path.c_str();
  return S_OK;
}

HRESULT CClipInfoParserV2::GetMovieDuration(ULONG channel, ULONG index, LONG* duration) noexcept {
  if (!duration) return E_POINTER;
  const MovieFileInfo* movie = Movie(channel, index);
  if (!movie) return E_INVALIDARG;
  *duration = movie->durationMs / 1000;
  return S_OK;
}

HRESULT CreateContentClipRecord(LONG version, ContentClipSetup setup, IYolClipInfo** clip) {
  // Replaces whatever the caller set. The shared base code reads this flag to know which lists to
  // use, so it must agree with the class chosen below and be set before the setup is moved.
  setup.multiChannel = version != 1;
  if (version == 1)
    return platform::CreateComObject<CClipInfoParserV1>(
        clip, [](CClipInfoParserV1& record) { return record.Build(); }, std::move(setup));
  return platform::CreateComObject<CClipInfoParserV2>(
      clip, [](CClipInfoParserV2& record) { return record.Build(); }, std::move(setup));
}
