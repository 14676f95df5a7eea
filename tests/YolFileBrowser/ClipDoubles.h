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

enum class ClipCompanion { Additional, UserChapters, Medical, TagText, MultiChannel, CopyInfo };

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

  HRESULT UpdateClipLabel(const std::vector<platform::ComPtr<IYolClipInfo>>& clips, BOOL set, DWORD mask) override;
  HRESULT UpdateClipSpecialLabel(const std::vector<platform::ComPtr<IYolClipInfo>>& clips, BOOL set,
                                 DWORD mask) override;
  HRESULT UpdateClipTitle(const std::vector<platform::ComPtr<IYolClipInfo>>& clips) override;
  HRESULT UpdateClipComment(const std::vector<platform::ComPtr<IYolClipInfo>>& clips) override;
  HRESULT UpdateClipThumbnailPath(IYolClipInfo* clip) override;

  std::vector<Call> calls;
  // What every call answers.
  HRESULT result = S_OK;

 private:
  RecordingClipOwner() = default;
  HRESULT Record(const char* operation, const std::vector<platform::ComPtr<IYolClipInfo>>& clips, BOOL set, DWORD mask);
};
