/*
 * One template base carries everything both record classes share, and its parameter adds the
 * interfaces that only one of them has. A record takes its setup in the constructor, gets its
 * model from Build, and then answers from these two. The setter methods work on separate copies of
 * the presets, title and checksum and on extra type flags, so the setup and model stay as built.
 * Returned strings point into the members, so a pointer from GetTitle must not be kept across a
 * SetTitle.
 */
#pragma once
// The clip records of content packages: CClipInfoParserV1 for content files
// of version 1, CClipInfoParserV2 (movies per channel, tag texts, DICOM
// information) for every later version. Built once on the check thread, then
// read from any thread; only the setter changes them afterwards.

#include <string>

#include "YolClipInfo.h"
#include "YolImHaldenContent/ContentClipModel.h"
#include "common/clips/ClipPresetList.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"

// The movies of a single-channel clip, else those of its first channel.
inline const std::vector<MovieFileInfo>& FirstMovies(const ContentClipModel& model, bool multiChannel) noexcept {
  // The function returns a reference, so a clip without channels needs an empty list that outlives
  // the call.
  static const std::vector<MovieFileInfo> none;
  if (!multiChannel) return model.movies;
  return model.channels.empty() ? none : model.channels.front().movies;
}

// Faces are further COM interfaces the record implements. They do not decide how the model is
// read: that is the task of setup_.multiChannel, which the factory keeps in step with the class.
template <typename... Faces>
class CContentClipRecord : public platform::ComObject<IYolClipInfo, IYolClipInfoSetter, IYolClipCopyInfo, Faces...> {
 public:
  // The body must read setup_ and not setup, whose contents have been moved away by then.
  explicit CContentClipRecord(ContentClipSetup setup) : setup_(std::move(setup)) {
    presets_.Add(setup_.presetName.c_str(), setup_.presetId);
    checkSum_ = setup_.checkSum;
  }

  // The build step of the factory.
  [[nodiscard]] HRESULT Build() {
    // The title is copied even when the build fails, which does no harm as the result still goes
    // back to the factory. The copy lets SetTitle rename the clip without touching the model.
    const HRESULT hr = BuildContentClip(setup_, model_);
    title_ = model_.title;
    return hr;
  }

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  // IYolClipInfo
  LPCWSTR GetImporterName() noexcept override { return setup_.importerName.c_str(); }
  const GUID* GetImporterGuid() noexcept override { return &setup_.importerId; }
  void* GetOwner() noexcept override { return setup_.owner; }
  ULONG GetPresetCount() noexcept override { return presets_.Count(); }
  LPCWSTR GetPresetName(ULONG index) noexcept override { return presets_.Name(index); }
  const GUID* GetPresetGuid(ULONG index) noexcept override { return presets_.Id(index); }
  LONG GetCheckSum() noexcept override { return checkSum_; }
  LPCWSTR GetProjectPath() noexcept override { return setup_.contentPath.c_str(); }
  LPCWSTR GetTitle() noexcept override { return title_.c_str(); }
  HRESULT GetRecordDate(SYSTEMTIME* date) noexcept override;
  LONG GetDuration() noexcept override;
  LONG GetMovieFileCount() noexcept override {
    return static_cast<LONG>(FirstMovies(model_, setup_.multiChannel).size());
  }
  LPCWSTR GetMovieFilePath(ULONG index) noexcept override {
    const auto& movies = FirstMovies(model_, setup_.multiChannel);
    return index < movies.size() ? movies[index].path.c_str() : nullptr;
  }
  ULONG GetChapterCount() noexcept override { return static_cast<ULONG>(model_.chapters.size()); }
  // Returns the chapter's time in milliseconds, or -1 for an index out of range, in which case
  // stillPath is left as it was. A chapter without a still gives a null path, and callers that
  // want only the time may pass null for stillPath.
  LONG GetChapter(ULONG index, LPCWSTR* stillPath) noexcept override {
    if (index >= model_.chapters.size()) return -1;
    const ChapterInfo& chapter = model_.chapters[index];
    if (stillPath) *stillPath = chapter.path.empty() ? nullptr : chapter.path.c_str();
    return chapter.timeMs;
  }
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  DWORD GetClipCaps() noexcept override { return 0; }
  LONGLONG GetFileSize() noexcept override { return model_.totalSize; }
  // Worked out anew on each call: the content package bit is always present, and the movie count
  // of the clip, or of its first channel, picks video or still image. Flags from SetClipType are
  // only added, so setting 0 removes earlier set flags but none of the derived ones.
  DWORD GetClipType() noexcept override {
    DWORD type = GetMovieFileCount() != 0 ? kClipTypeContentPackage | kClipTypeVideo
                                          : kClipTypeContentPackage | kClipTypeStillImage;
    if (setup_.multiChannel && model_.is3D) type |= kClipType3D;
    return type | typeFlags_;
  }

  // IYolClipInfoSetter
  HRESULT ClearPresets() noexcept override {
    presets_.Clear();
    return S_OK;
  }
  HRESULT AddPreset(LPCWSTR name, const GUID* id) noexcept override;
  // Null counts as an empty title. Copying the text can throw, and the handler turns that into a
  // result code because nothing may leave a noexcept method.
  HRESULT SetTitle(LPCWSTR title) noexcept override try {
    title_ = title ? title : L"";
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetCheckSum(LONG checkSum) noexcept override {
    checkSum_ = checkSum;
    return S_OK;
  }
  // Refused, so GetFileSize keeps reporting the total from the build.
  HRESULT SetFileSize(LONGLONG) noexcept override { return E_NOTIMPL; }
  HRESULT SetClipType(DWORD type) noexcept override {
    // Only the low 16 bits are kept, so 0x12345 is stored as 0x2345. Each call replaces the flags
    // of the one before.
    typeFlags_ = type & 0xFFFF;
    return S_OK;
  }

  // IYolClipCopyInfo
  ULONG GetCopyPathCount() noexcept override;
  LPCWSTR GetCopyPath(ULONG index) noexcept override;

 protected:
  // Protected, not private, because CClipInfoParserV2 answers its channel and tag queries straight
  // from the model.
  ContentClipSetup setup_;
  ContentClipModel model_;

 private:
  CClipPresetList presets_;
  std::wstring title_;
  LONG checkSum_ = 0;
  DWORD typeFlags_ = 0;
};

// Adds no interface of its own. The factory clears multiChannel for it, so the base reads the flat
// movie list.
class CClipInfoParserV1 final : public CContentClipRecord<> {
 public:
  using CContentClipRecord::CContentClipRecord;
};

// Channel and movie indexes count from 0 and are checked on each call. A bad index gives
// E_INVALIDARG from the channel queries, and -1 or null from the tag queries.
class CClipInfoParserV2 final : public CContentClipRecord<IYolClipMultiChannelMovieInfo, IYolClipTagTextInfo> {
 public:
  using CContentClipRecord::CContentClipRecord;

  // IYolClipMultiChannelMovieInfo
  ULONG GetChannelCount() noexcept override { return static_cast<ULONG>(model_.channels.size()); }
  HRESULT GetChannelDuration(ULONG channel, LONG* duration) noexcept override;
  HRESULT GetMovieCount(ULONG channel, LONG* count) noexcept override;
  HRESULT GetMoviePath(ULONG channel, ULONG index, LPCWSTR* path) noexcept override;
  HRESULT GetMovieDuration(ULONG channel, ULONG index, LONG* duration) noexcept override;

  // IYolClipTagTextInfo
  ULONG GetTagCount() noexcept override { return static_cast<ULONG>(model_.tags.size()); }
  // Every existing tag has type 0, and -1 marks an index out of range.
  LONG GetTagType(ULONG index) noexcept override { return index < model_.tags.size() ? 0 : -1; }
  LPCWSTR GetTagText(ULONG index) noexcept override {
    return index < model_.tags.size() ? model_.tags[index].c_str() : nullptr;
  }

 private:
  const MovieFileInfo* Movie(ULONG channel, ULONG index) const noexcept;
};

// Builds the record of a parsed content file: version 1 gives a
// CClipInfoParserV1, every other version a CClipInfoParserV2. The build's
// failure (E_ABORT when the check stops) destroys the half-built record.
[[nodiscard]] HRESULT CreateContentClipRecord(LONG version, ContentClipSetup setup, IYolClipInfo** clip);
