#pragma once
// The browser's record of one clip behind the interfaces of YolClipInfo.h,
// made by CreateClipInfoEntry. It holds the clip's additional information
// (always, unless it is set to null), its medical and DICOM information and
// the log writer, and answers their interfaces by passing the query on.
// A record made with a detail link reads its details (ClipDeferredDetails.h)
// the first time one of them is asked for or changed; its getters answer as
// if they had been set at its making, from any number of threads at once.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "YolClipInfo.h"
#include "common/clips/ClipDeferredDetails.h"
#include "common/clips/ClipPresetList.h"
#include "common/clips/ClipSearchTexts.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

[[nodiscard]] HRESULT CreateClipInfoEntry(IYolClipInfo** clip) noexcept;
// A record whose details, and those of its additional information, are
// read from the link when first needed.
[[nodiscard]] HRESULT CreateClipInfoEntry(IYolClipInfo** clip, const ClipDetailLink& details) noexcept;

class CClipInfoEntry : public platform::ComObject<IYolClipInfo, IYolClipMultiChannelMovieInfo, IYolClipInfoSetter,
                                                  IYolClipCopyInfo, IYolClipTagTextInfo, IYolClosedClipInfoSetter,
                                                  IYolClipInfoPathSetter, IClipSearchTexts, IClipDeferredDetails> {
 public:
  CClipInfoEntry() = default;
  ~CClipInfoEntry() override;

  // Makes the additional information every record starts with; with a
  // link, the record and its additional information defer their details.
  [[nodiscard]] HRESULT CreateAdditionalInfo(const ClipDetailLink* details = nullptr);

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  // IYolClipInfo
  LPCWSTR GetImporterName() noexcept override { return importerName_.c_str(); }
  const GUID* GetImporterGuid() noexcept override { return &importerGuid_; }
  void* GetOwner() noexcept override { return owner_; }
  ULONG GetPresetCount() noexcept override { return presets_.Count(); }
  LPCWSTR GetPresetName(ULONG index) noexcept override;
  const GUID* GetPresetGuid(ULONG index) noexcept override;
  LONG GetCheckSum() noexcept override { return checkSum_; }
  LPCWSTR GetProjectPath() noexcept override { return projectPath_.c_str(); }
  LPCWSTR GetTitle() noexcept override { return title_.c_str(); }
  HRESULT GetRecordDate(SYSTEMTIME* date) noexcept override;
  LONG GetDuration() noexcept override { return duration_; }
  LONG GetMovieFileCount() noexcept override;
  LPCWSTR GetMovieFilePath(ULONG index) noexcept override;
  ULONG GetChapterCount() noexcept override try {
    Details();
    return static_cast<ULONG>(chapters_.size());
  } catch (...) {
    return 0;
  }
  LONG GetChapter(ULONG index, LPCWSTR* stillPath) noexcept override;
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  DWORD GetClipCaps() noexcept override { return clipCaps_; }
  LONGLONG GetFileSize() noexcept override { return fileSize_; }
  DWORD GetClipType() noexcept override { return clipType_; }

  // IYolClipMultiChannelMovieInfo
  ULONG GetChannelCount() noexcept override try {
    Details();
    return static_cast<ULONG>(channels_.size());
  } catch (...) {
    return 0;
  }
  HRESULT GetChannelDuration(ULONG channel, LONG* duration) noexcept override;
  HRESULT GetMovieCount(ULONG channel, LONG* count) noexcept override;
  HRESULT GetMoviePath(ULONG channel, ULONG index, LPCWSTR* path) noexcept override;
  HRESULT GetMovieDuration(ULONG channel, ULONG index, LONG* duration) noexcept override;

  // IYolClipInfoSetter
  HRESULT ClearPresets() noexcept override;
  HRESULT AddPreset(LPCWSTR name, const GUID* guid) noexcept override;
  HRESULT SetTitle(LPCWSTR title) noexcept override;
  HRESULT SetCheckSum(LONG checkSum) noexcept override;
  HRESULT SetFileSize(LONGLONG size) noexcept override;
  HRESULT SetClipType(DWORD type) noexcept override;

  // IYolClipCopyInfo
  ULONG GetCopyPathCount() noexcept override try {
    Details();
    return static_cast<ULONG>(copyPaths_.size());
  } catch (...) {
    return 0;
  }
  LPCWSTR GetCopyPath(ULONG index) noexcept override;

  // IYolClipTagTextInfo
  ULONG GetTagCount() noexcept override try {
    Details();
    return static_cast<ULONG>(tags_.size());
  } catch (...) {
    return 0;
  }
  LONG GetTagType(ULONG index) noexcept override;
  LPCWSTR GetTagText(ULONG index) noexcept override;

  // IYolClosedClipInfoSetter
  HRESULT SetImporter(LPCWSTR name, const GUID* guid) noexcept override;
  HRESULT SetOwner(void* owner) noexcept override;
  HRESULT SetProjectPath(LPCWSTR path) noexcept override;
  HRESULT SetDuration(LONG seconds) noexcept override;
  HRESULT SetRecordDate(const SYSTEMTIME* date) noexcept override;
  HRESULT ClearChannelMovies() noexcept override;
  HRESULT AddChannelMovie(ULONG channel, LPCWSTR path, LONG duration) noexcept override;
  HRESULT ClearChapters() noexcept override;
  HRESULT AddChapter(LONG time, LPCWSTR stillPath) noexcept override;
  HRESULT ClearCopyPaths() noexcept override;
  HRESULT AddCopyPath(LPCWSTR path) noexcept override;
  HRESULT SetAdditionalInfo(IYolClipAdditionalInfo* info) noexcept override;
  HRESULT SetMedicalInfo(IYolClipMedicalInfo* info) noexcept override;
  HRESULT SetDicomInfo(IYolClipDicomInfo* info) noexcept override;
  HRESULT SetClipCaps(DWORD caps) noexcept override;
  HRESULT SetLogWriter(IJovLogWriter* writer) noexcept override;
  HRESULT AddTagText(LONG type, LPCWSTR text) noexcept override;

  // IYolClipInfoPathSetter
  HRESULT SetMovieFilePath(ULONG index, LPCWSTR path) noexcept override;
  HRESULT SetCopyPath(ULONG index, LPCWSTR path) noexcept override;

  // IClipSearchTexts: the title, the path of the first movie file of
  // channel 0 (when there is one) and each tag text, in that order.
  HRESULT VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit, bool* visited) noexcept override;

  // IClipDeferredDetails: the record's own details, not those of its
  // additional information.
  HRESULT LoadDetails() noexcept override;

 private:
  // The lists only grow or are emptied (a path may be replaced). Each entry
  // has an allocation of its own, which keeps every text handed out in place
  // while entries are added; an empty list allocates nothing, which keeps
  // the record small and near its companion objects.
  struct _FILE_INFO {
    std::wstring path;
    LONG duration;
  };
  struct _MOVIE_INFO {
    std::vector<std::unique_ptr<_FILE_INFO>> files;
    LONG duration = 0;
  };
  struct Chapter {
    std::wstring stillPath;
    LONG time;
  };
  struct TAG_INFO {
    std::wstring text;
    LONG type;
  };

  const _FILE_INFO* FindMovie(ULONG channel, ULONG index);

  // Every method that reads or changes a detail calls Details first.
  void Details() {
    if (detailsPending_.load(std::memory_order_acquire)) LoadDeferredDetails();
  }
  // A load that fails leaves the record as it was, its link kept, and
  // lets the failure out.
  void LoadDeferredDetails();
  void AddDeferredDetails(const ClipDetails& details);
  void DropDeferredDetails() noexcept;

  // Every setter of a text in the search buffer calls this once the text
  // has changed, so a buffer built meanwhile is never kept.
  void SearchTextsChanged() { searchTextsValid_.store(false, std::memory_order_release); }
  void BuildSearchTexts();

  // What a list update reads of every clip (its collection, keyword filter
  // and sort) comes first, in the lines after the reference count.
  platform::ComPtr<IYolClipAdditionalInfo> additionalInfo_;
  platform::ComPtr<IYolClipMedicalInfo> medicalInfo_;
  platform::ComPtr<IYolClipDicomInfo> dicomInfo_;
  std::atomic<bool> detailsPending_{false};
  DWORD clipType_ = kClipTypeVideo;
  std::optional<SYSTEMTIME> recordDate_;
  std::wstring title_;
  std::vector<_MOVIE_INFO> channels_;
  std::vector<std::unique_ptr<TAG_INFO>> tags_;
  // The search texts, each preceded by its length; built by the first
  // reader after a change, under the lock.
  std::atomic<bool> searchTextsValid_{false};
  std::wstring searchTexts_;
  std::mutex searchTextsLock_;
  CClipPresetList presets_;
  std::wstring importerName_;
  GUID importerGuid_{};
  void* owner_ = nullptr;
  LONG checkSum_ = 0;
  std::wstring projectPath_;
  DWORD clipCaps_ = 0;
  LONGLONG fileSize_ = -1;
  LONG duration_ = 0;
  std::vector<std::unique_ptr<Chapter>> chapters_;
  std::vector<std::unique_ptr<std::wstring>> copyPaths_;
  platform::ComPtr<IJovLogWriter> logWriter_;
  // The link is taken by the first caller of LoadDeferredDetails, and put
  // back when the load fails; others wait on the lock until the details
  // are in or the link is back. Re-entrant: filling the
  // details goes through the record's own setters.
  std::recursive_mutex detailsLock_;
  ClipDetailLink details_;
};
