/*
 * Builds clip records through their setter interfaces and reads a clip's reference count.
 */
#include "ImporterTestClips.h"

#include <gtest/gtest.h>

#include "common/clips/CClipInfoEntry.h"

platform::ComPtr<IYolClipInfo> MakeImporterTestClip(LONG checkSum, const std::wstring& projectPath) {
  platform::ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  platform::QueryAs<IYolClipInfoSetter>(clip.Get())->SetCheckSum(checkSum);
  EXPECT_EQ(platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetProjectPath(projectPath.c_str()), S_OK);
  return clip;
}

ULONG ReferencesOf(IYolClipInfo* clip) {
  // Release returns the count left once this AddRef is undone, so nothing changes overall.
  clip->AddRef();
  return clip->Release();
}
