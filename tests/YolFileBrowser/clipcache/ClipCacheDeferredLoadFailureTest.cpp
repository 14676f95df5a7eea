// Clips loaded through the cache object whose details could not be read
// the first time they were asked for (the memory ran out) read them when
// next asked: storing such clips again keeps every stored detail.

#include <map>

#include "AllocationLimit.h"
#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "platform/text/Format.h"

namespace {

using platform::ComPtr;

std::map<LONG, std::wstring> Describe(const YolClipInfoList& clips) {
  std::map<LONG, std::wstring> fields;
  for (const auto& clip : clips) fields[clip->GetCheckSum()] = DescribeStoredFields(clip.Get());
  return fields;
}

class ClipCacheDeferredLoadFailureTest : public ClipCacheControlFixture {
 protected:
  YolClipInfoList Load() {
    YolClipInfoList clips;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset_.Get(), clips), S_OK);
    return clips;
  }

  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Preset");
};

TEST_F(ClipCacheDeferredLoadFailureTest, ClipsWhoseDetailsFailedToLoadOnceKeepThemWhenStoredAgain) {
  YolClipInfoList saved;
  for (int i = 0; i < 3; ++i)
    saved.push_back(MakeFullClip(100 + i, platform::FormatWide(L"/p/M\u00fcller %d.hdp", i), i));
  ASSERT_EQ(SaveAs(preset_.Get(), saved), S_OK);
  const std::map<LONG, std::wstring> stored = Describe(Load());
  ASSERT_EQ(stored.size(), saved.size());
  ASSERT_NE(stored.begin()->second.find(L"chapter"), std::wstring::npos);

  const YolClipInfoList clips = Load();
  ASSERT_EQ(clips.size(), saved.size());
  {
    // No memory for the first read of the batch: the record's own details,
    // then those of the additional information of another clip.
    AllocationLimit limit(0);
    EXPECT_EQ(clips[0]->GetChapterCount(), 0u);
    EXPECT_EQ(As<IYolClipUserMovieChapterInfo>(clips[1].Get())->GetCount(), 0u);
  }
  // Both store every detail the clip has: the first stores the clips
  // afresh, the second the user chapters and the in/out ranges anew.
  ASSERT_EQ(cache_->AddCatalogClipInfoList(*preset_->GetCatalogGuid(), clips), S_OK);
  ASSERT_EQ(cache_->UpdateChapter(clips[1].Get()), S_OK);
  ASSERT_EQ(cache_->UpdateUserInOut(clips[1].Get()), S_OK);
  EXPECT_TRUE(Describe(Load()) == stored);
}

}  // namespace
