// The importer contract as the browser calls it outside a check: faces,
// registered clips and the published list.

#include <gtest/gtest.h>

#include "YolImMovieFile/CYolImMovieFile.h"
#include "YolImporterPropPage.h"
#include "common/clips/CClipInfoEntry.h"

using platform::ComPtr;

namespace {

// Checks the importer's answers when no check is running: which interfaces it offers, how
// registered clips enter, fill and leave the published list, and what a commit does on its own.
// The records are made by hand from a checksum and a path that need not exist, since registering
// takes the key from the record.
ComPtr<IYolClipInfo> KnownClip(LONG checkSum, const wchar_t* path) {
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolClosedClipInfoSetter> closed;
  EXPECT_EQ(clip->QueryInterface(IID_IYolClosedClipInfoSetter, closed.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(closed->SetProjectPath(path), S_OK);
  EXPECT_EQ(closed->AddChannelMovie(0, path, 1), S_OK);
  ComPtr<IYolClipInfoSetter> setter;
  EXPECT_EQ(clip->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
  setter->SetCheckSum(checkSum);
  return clip;
}

class MovieImporterContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        platform::CreateComObject<CYolImMovieFile>(
            importer_.ReleaseAndGetAddressOf(), [](CYolImMovieFile& made) { return made.Init(); }, nullptr, nullptr),
        S_OK);
  }
  ComPtr<IYolImporter> importer_;
};

TEST_F(MovieImporterContractTest, TheImporterAnswersItsFacesAndNoPropertyPage) {
  void* face = nullptr;
  for (const GUID& iid :
       {IID_IYolImporter3, IID_IYolImporter4, IID_IYolImporterClipCheckSumUpdater, IID_IYolImporterClipRename}) {
    ASSERT_EQ(importer_->QueryInterface(iid, &face), S_OK);
    // Each successful QueryInterface hands over a reference, which has to be given back.
    static_cast<IUnknown*>(face)->Release();
  }
  // Any non-null value will do here: it shows that the failing call itself sets the pointer to
  // null.
  face = &face;
  EXPECT_EQ(importer_->QueryInterface(IID_IYolImporterPropPage, &face), E_NOINTERFACE);
  EXPECT_EQ(face, nullptr);
}

TEST_F(MovieImporterContractTest, RegisteredClipsArePublishedOncePerChecksumInTheGivenOrder) {
  const ComPtr<IYolClipInfo> first = KnownClip(300, L"/rec/a.mp4");
  const ComPtr<IYolClipInfo> twin = KnownClip(300, L"/rec/b.mp4");
  const ComPtr<IYolClipInfo> second = KnownClip(100, L"/rec/c.mp4");
  // Keys 300, 300, none and 100 give two clips. The twin is dropped because its key is taken, the
  // null entry is skipped, and 100 stays behind 300, so the list is not sorted by key.
  IYolClipInfo* clips[] = {first.Get(), twin.Get(), nullptr, second.Get()};
  ASSERT_EQ(importer_->RegisterClips(4, clips), S_OK);
  ASSERT_EQ(importer_->GetClipCount(), 2u);
  ComPtr<IYolClipInfo> got;
  ASSERT_EQ(importer_->GetClip(0, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got.Get(), first.Get());
  ASSERT_EQ(importer_->GetClip(1, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got.Get(), second.Get());

  // An index past the end leaves the output as it was, unlike the failing QueryInterface above.
  // The raw pointer holds no reference, so nothing has to be released.
  IYolClipInfo* untouched = first.Get();
  EXPECT_EQ(importer_->GetClip(2, &untouched), E_INVALIDARG);
  EXPECT_EQ(untouched, first.Get());

  ASSERT_EQ(importer_->RemoveClip(first.Get()), S_OK);
  ASSERT_EQ(importer_->GetClipCount(), 1u);
  ASSERT_EQ(importer_->ClearClips(), S_OK);
  EXPECT_EQ(importer_->GetClipCount(), 0u);
}

TEST_F(MovieImporterContractTest, AFinishedCommitWithoutACheckChangesNothing) {
  const ComPtr<IYolClipInfo> known = KnownClip(5, L"/rec/a.mp4");
  IYolClipInfo* clips[] = {known.Get()};
  ASSERT_EQ(importer_->RegisterClips(1, clips), S_OK);
  // No check has gathered anything to publish, so the registered clip must survive the commit.
  ASSERT_EQ(importer_->CommitCheck(), S_OK);
  EXPECT_EQ(importer_->GetClipCount(), 1u);
}

}  // namespace
