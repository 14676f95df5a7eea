#pragma once
// What the user and the browser add to a clip, behind the seven interfaces
// of YolClipAdditionalInfo.h, made by CreateClipAdditionalInfo. One
// re-entrant lock guards every field; the hide flag, which every update of
// the clip list reads of every clip, is also read without it. An object
// made with a detail link reads its chapters and in/out ranges
// (ClipDeferredDetails.h) the first time one of them is asked for or
// changed.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/clips/ClipAdditionalInfoBases.h"
#include "common/clips/ClipDeferredDetails.h"
#include "common/clips/ClipSearchTexts.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

[[nodiscard]] HRESULT CreateClipAdditionalInfo(IYolClipAdditionalInfo** info) noexcept;
[[nodiscard]] HRESULT CreateClipAdditionalInfo(IYolClipAdditionalInfo** info, const ClipDetailLink& details) noexcept;

class CClipAdditionalInfo
    : public platform::ComObject<IYolClipAdditionalInfo, CClipUserChapterBase, IYolClipUserMovieChapterInfo2,
                                 CClipInOutBase, IYolClipUserMovieInOutPresetInfo, CClipSceneChapterBase,
                                 IYolClipChapterCommentForSearch, IClipSearchTexts, IClipDeferredDetails> {
 public:
  CClipAdditionalInfo();
  explicit CClipAdditionalInfo(const ClipDetailLink& details);

  // IYolClipAdditionalInfo
  LONG GetClipValid() noexcept override;
  HRESULT SetClipValid(LONG valid) noexcept override;
  LONG GetHideFlag() noexcept override;
  HRESULT SetHideFlag(LONG hide) noexcept override;
  LPCWSTR GetSingleThumbnail() noexcept override;
  HRESULT SetSingleThumbnail(LPCWSTR path) noexcept override;
  LPCWSTR GetMultipleThumbnail() noexcept override;
  HRESULT SetMultipleThumbnail(LPCWSTR path) noexcept override;
  LPCWSTR GetExtraText() noexcept override;
  HRESULT SetExtraText(LPCWSTR text) noexcept override;
  DWORD GetLabel() noexcept override;
  HRESULT SetLabel(DWORD label) noexcept override;
  DWORD GetSpecialLabel() noexcept override;
  HRESULT SetSpecialLabel(DWORD label) noexcept override;
  HRESULT GetRegisterDate(SYSTEMTIME* date) noexcept override;
  HRESULT SetRegisterDate(const SYSTEMTIME* date) noexcept override;
  LONG GetPosterFrame() noexcept override;
  HRESULT SetPosterFrame(LONG frame) noexcept override;
  LPCWSTR GetComment() noexcept override;
  HRESULT SetComment(LPCWSTR comment) noexcept override;
  HRESULT Clone(IYolClipAdditionalInfo** copy) noexcept override;
  HRESULT CopyTo(IYolClipAdditionalInfo* destination) noexcept override;

  // IYolClipUserMovieChapterInfo2
  HRESULT Add(LPCWSTR stillPath, LONG channel, LONG time, LONGLONG time27MHz, LPCWSTR comment) noexcept override;
  HRESULT Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time, LONGLONG* time27MHz,
              LPCWSTR* comment) noexcept override;

  // IYolClipUserMovieInOutInfo
  HRESULT AddInOut(LONG track, LONG in, LONG out, LPCWSTR inStillPath, LPCWSTR outStillPath) noexcept override;
  HRESULT AddInOutRange(LONG track, LONG in, LONG out) noexcept override;
  HRESULT RemoveInOut(LONG track, LONG in, LONG out) noexcept override;
  LONG GetInOutCount() noexcept override;
  HRESULT GetInOut(ULONG index, LONG* track, LONG* in, LONG* out, LPWSTR inStillPath, ULONG* inStillLength,
                   LPWSTR outStillPath, ULONG* outStillLength) noexcept override;
  HRESULT GetInOutRange(ULONG index, LONG* track, LONG* in, LONG* out) noexcept override;

  // IYolClipUserMovieInOutPresetInfo
  HRESULT ClearPreset(LONG preset) noexcept override;
  HRESULT AddPresetInOut(LONG preset, LONG track, LONG in, LONG out, LONGLONG in27MHz, LONGLONG out27MHz,
                         LPCWSTR inStillPath, LPCWSTR outStillPath, LPCWSTR overlayParam) noexcept override;
  HRESULT RemovePresetInOut(LONG preset, LONG track, LONG in, LONG out) noexcept override;
  LONG GetPresetInOutCount(LONG preset) noexcept override;
  HRESULT GetPresetInOut(LONG preset, ULONG index, LONG* track, LONG* in, LONG* out, LONGLONG* in27MHz,
                         LONGLONG* out27MHz, LPWSTR inStillPath, ULONG* inStillLength, LPWSTR outStillPath,
                         ULONG* outStillLength, LPWSTR overlayParam, ULONG* overlayParamLength) noexcept override;

  // IYolClipChapterCommentForSearch
  LPCWSTR GetSearchText() noexcept override;

  // IClipSearchTexts: the comment, then the chapter comments' search text,
  // under one hold of the lock.
  HRESULT VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit, bool* visited) noexcept override;

  // IClipDeferredDetails: the chapters and ranges.
  HRESULT LoadDetails() noexcept override;

 protected:
  // User chapters
  HRESULT ClearUserChapters() override;
  HRESULT AddUserChapter(LPCWSTR stillPath, LONG channel, LONG time) override;
  HRESULT RemoveUserChapter(LPCWSTR stillPath, LONG channel, LONG time) override;
  ULONG GetUserChapterCount() override;
  HRESULT GetUserChapter(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) override;
  HRESULT CloneUserChapters(void** copy) override;
  HRESULT CopyUserChaptersTo(IYolClipUserMovieChapterInfo* destination) noexcept override;

  // The plain in/out list
  HRESULT ClearInOuts() override;
  HRESULT CloneInOuts(void** copy) override;
  HRESULT CopyInOutsTo(IYolClipUserMovieInOutInfo* destination) override;

  // Scene chapters
  HRESULT ClearSceneChapters() override;
  HRESULT AddSceneChapter(LPCWSTR stillPath, const LONG* time) override;
  HRESULT RemoveSceneChapter(LPCWSTR stillPath, const LONG* time) override;
  ULONG GetSceneChapterCount() override;
  LONG GetSceneChapter(ULONG index, LPCWSTR* stillPath) override;
  HRESULT CloneSceneChapters(void** copy) override;
  HRESULT CopySceneChaptersTo(IYolClipSceneMovieChapterInfo* destination) noexcept override;

 private:
  // Entries live in their own allocations and never change, so a text
  // handed out stays valid while other entries come and go.
  struct Chapter {
    std::wstring stillPath;
    LONG channel;
    LONG time;
    LONGLONG time27MHz;
    std::wstring comment;
  };
  using ChapterList = std::vector<std::shared_ptr<const Chapter>>;

  struct InOut {
    LONG track;
    LONG in;
    LONG out;
    LONGLONG in27MHz;
    LONGLONG out27MHz;
    std::wstring inStillPath;
    std::wstring outStillPath;
    std::wstring overlayParam;
  };
  using InOutList = std::vector<InOut>;
  // A list that still holds only its placeholder is not stored: a clip
  // costs no allocation for the lists nobody filled.
  const InOutList& InOutsOf(LONG preset) const;
  InOutList& StoredInOutsOf(LONG preset);

  [[nodiscard]] HRESULT SetText(std::wstring& field, LPCWSTR value) noexcept;
  // Every method that reads or changes a chapter, an in/out range or the
  // search text calls Details first.
  void Details() {
    if (detailsPending_.load(std::memory_order_acquire)) LoadDeferredDetails();
  }
  void LoadDeferredDetails();
  void AddDeferredDetails(const ClipDetails& details);
  void DropDeferredDetails() noexcept;
  // Applies change to list (one of the two chapter lists) and brings the
  // search text up to date; an unchanged text keeps its storage, so a
  // reader's pointer stays valid.
  template <typename Change>
  void ChangeChapters(ChapterList& list, Change change);
  // Adds chapter at the end of list, in the time of one addition.
  void AppendChapter(ChapterList& list, std::shared_ptr<const Chapter> chapter);
  ChapterList CopyOfChapters(const ChapterList& chapters);

  CCritSec lock_;
  LONG clipValid_ = kClipNotValid;
  std::atomic<LONG> hideFlag_{0};
  std::wstring singleThumbnail_;
  std::wstring multipleThumbnail_;
  std::wstring extraText_;
  DWORD label_ = 0;
  DWORD specialLabel_ = 0;
  std::optional<SYSTEMTIME> registerDate_;
  ChapterList userChapters_;
  ChapterList sceneChapters_;
  std::array<InOutList, kClipInOutPresetCount> inOuts_;
  std::array<bool, kClipInOutPresetCount> onlyPlaceholder_{true, true, true, true, true, true};
  std::wstring searchText_;
  LONG posterFrame_ = -1;
  std::wstring comment_;
  // The link is taken by the first caller of LoadDeferredDetails, and put
  // back when the load fails; others wait on detailsLock_ until the details
  // are in or the link is back. lock_ is not held while
  // the source reads them: the source's reader takes locks of its own, and
  // a reader of this object's other fields need not wait for it.
  std::recursive_mutex detailsLock_;
  std::atomic<bool> detailsPending_{false};
  ClipDetailLink details_;
};
