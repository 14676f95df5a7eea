// A clip renamed through its importer takes the place of its record under
// the old names in the clip cache with every detail the record held.

#include <map>
#include <string>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "YolFileBrowser/contentwnd/ClipCommandSteps.h"
#include "common/clips/CClipMedicalInfo.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::ComPtr;

constexpr LONG kRenamed = 100;
constexpr wchar_t kNewName[] = L"/p/Renamed.hdp";

class ClipCacheRenamedClipTest : public ClipCacheControlFixture {
 protected:
  void SetUp() override {
    ClipCacheControlFixture::SetUp();
    ASSERT_EQ(SaveAs(preset_.Get(), {MakeFullClip(kRenamed, L"/p/Old.hdp", 0), MakeFullClip(101, L"/p/Other.hdp", 1)}),
              S_OK);
    stored_ = Describe(Load());
    // The stored clip as the rename leaves it.
    const ComPtr<IYolClipInfo> renamed = Loaded(kRenamed);
    ASSERT_TRUE(renamed);
    ASSERT_EQ(As<IYolClipInfoPathSetter>(renamed.Get())->SetProjectPath(kNewName), S_OK);
    storedRenamed_ = stored_;
    storedRenamed_[kRenamed] = DescribeStoredFields(renamed.Get());
  }

  YolClipInfoList Load() {
    YolClipInfoList clips;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset_.Get(), clips), S_OK);
    return clips;
  }

  ComPtr<IYolClipInfo> Loaded(LONG checkSum) {
    for (const auto& clip : Load())
      if (clip->GetCheckSum() == checkSum) return clip;
    return {};
  }

  static std::map<LONG, std::wstring> Describe(const YolClipInfoList& clips) {
    std::map<LONG, std::wstring> fields;
    for (const auto& clip : clips) fields[clip->GetCheckSum()] = DescribeStoredFields(clip.Get());
    return fields;
  }

  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Ward");
  std::map<LONG, std::wstring> stored_;
  std::map<LONG, std::wstring> storedRenamed_;
};

// The renamed record's details not read yet are read from the rows of the
// record under the old names before those leave; while they cannot be
// read, nothing changes.
TEST_F(ClipCacheRenamedClipTest, ARenamedClipReadsItsDetailsBeforeItsOldRecordLeaves) {
  const ComPtr<IYolClipInfo> clip = Loaded(kRenamed);
  ASSERT_TRUE(clip);
  const ComPtr<IYolClipInfo> before = SnapshotOfClip(Loaded(kRenamed).Get());
  ASSERT_TRUE(before);
  ASSERT_EQ(As<IYolClipInfoPathSetter>(clip.Get())->SetProjectPath(kNewName), S_OK);
  const std::string counts = RowCounts();
  {
    RefusedAllocationSize refused(sizeof(CClipMedicalInfo));
    EXPECT_EQ(ReplaceRenamedClip(cache_.Get(), *preset_->GetCatalogGuid(), before.Get(), clip.Get()), E_OUTOFMEMORY);
  }
  EXPECT_EQ(RowCounts(), counts);
  EXPECT_EQ(Describe(Load()), stored_);
  EXPECT_EQ(ReplaceRenamedClip(cache_.Get(), *preset_->GetCatalogGuid(), before.Get(), clip.Get()), S_OK);
  EXPECT_EQ(Describe(Load()), storedRenamed_);
}

}  // namespace
