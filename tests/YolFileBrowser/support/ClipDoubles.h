#pragma once
// Clips and owners for the tests of the clip document and the views: a clip
// whose companion interfaces can each be switched off, a record date that
// may be one the record itself would refuse, and an owner that records what
// the views ask its clip cache to write.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SortFixtureClips.h"
#include "YolClipCacheControl.h"
#include "platform/com/ComObject.h"

// SearchTexts is the record's own buffer of the texts the keyword filter
// searches; without it the filter reads them through the getters.
enum class ClipCompanion { Additional, UserChapters, Medical, TagText, MultiChannel, CopyInfo, SearchTexts };

struct ClipDoubleSpec {
  SortClipSpec record{};
  LONG checkSum = 0;
  DWORD caps = 0;
  std::vector<std::wstring> copyPaths{};
  // Companions the clip does not answer.
  std::set<ClipCompanion> absent{};
  // Given out by GetRecordDate as it stands, valid or not.
  std::optional<SYSTEMTIME> rawRecordDate{};
  IUnknown* owner = nullptr;
};

platform::ComPtr<IYolClipInfo> MakeClipDouble(const ClipDoubleSpec& spec);

// Every call of the cache, in order, with the check sums of its clips.
class RecordingClipOwner final : public platform::ComObject<IYolClipCacheControl> {
 public:
  struct Call {
    std::string operation;
    std::vector<LONG> checkSums;
    BOOL set = FALSE;
    DWORD mask = 0;
  };

  static platform::ComPtr<RecordingClipOwner> Create() {
    return platform::ComPtr<RecordingClipOwner>(new RecordingClipOwner());
  }

  HRESULT RegisterCatalogId(REFGUID) noexcept override { return Record("registerPreset", {}, FALSE, 0); }
  HRESULT RegisterCatalogIds(const std::vector<GUID>&) noexcept override {
    return Record("registerPresets", {}, FALSE, 0);
  }
  HRESULT DeleteCatalogId(REFGUID) noexcept override { return Record("deletePreset", {}, FALSE, 0); }
  HRESULT SaveCatalogClipInfoList(IYolCatalogInfo*, const YolClipInfoList& clips) noexcept override {
    return Record("save", clips, FALSE, 0);
  }
  HRESULT LoadCatalogClipInfoList(IYolCatalogInfo*, YolClipInfoList&) noexcept override {
    const HRESULT recorded = Record("load", {}, FALSE, 0);
    if (loadResults.empty()) return recorded;
    const HRESULT loaded = loadResults.front();
    loadResults.erase(loadResults.begin());
    return loaded;
  }
  HRESULT AddCatalogClipInfoList(REFGUID, const YolClipInfoList& clips) noexcept override {
    return Record("add", clips, FALSE, 0);
  }
  HRESULT DeleteClipInfoList(REFGUID, const YolClipInfoList& clips) noexcept override {
    return Record("delete", clips, FALSE, 0);
  }
  HRESULT LoadUserChapter(IYolClipInfo* clip) noexcept override {
    return Record("loadChapters", {platform::ComPtr<IYolClipInfo>(clip)}, FALSE, 0);
  }
  HRESULT LoadUserInOut(IYolClipInfo* clip) noexcept override {
    return Record("loadInOut", {platform::ComPtr<IYolClipInfo>(clip)}, FALSE, 0);
  }
  HRESULT UpdateTitle(const YolClipInfoList& clips) noexcept override { return Record("title", clips, FALSE, 0); }
  HRESULT UpdateComment(const YolClipInfoList& clips) noexcept override { return Record("comment", clips, FALSE, 0); }
  HRESULT UpdateChapter(IYolClipInfo* clip) noexcept override {
    return Record("chapters", {platform::ComPtr<IYolClipInfo>(clip)}, FALSE, 0);
  }
  HRESULT UpdateUserInOut(IYolClipInfo* clip) noexcept override {
    return Record("inOut", {platform::ComPtr<IYolClipInfo>(clip)}, FALSE, 0);
  }
  HRESULT UpdateLabel(const YolClipInfoList& clips, BOOL set, DWORD mask) noexcept override {
    return Record("label", clips, set, mask);
  }
  HRESULT UpdateSpecialLabel(const YolClipInfoList& clips, BOOL set, DWORD mask) noexcept override {
    return Record("specialLabel", clips, set, mask);
  }
  HRESULT UpdataThumbnailFilePath(IYolClipInfo* clip) noexcept override {
    return Record("thumbnailPath", {platform::ComPtr<IYolClipInfo>(clip)}, FALSE, 0);
  }
  HRESULT UpdatePosterFrame(IYolClipInfo* clip) noexcept override {
    return Record("posterFrame", {platform::ComPtr<IYolClipInfo>(clip)}, FALSE, 0);
  }

  std::vector<Call> calls;
  // What every call answers.
  HRESULT result = S_OK;
  // What the loads answer in turn instead, while there are any.
  std::vector<HRESULT> loadResults;

 private:
  RecordingClipOwner() = default;
  HRESULT Record(const char* operation, const YolClipInfoList& clips, BOOL set, DWORD mask);
};
