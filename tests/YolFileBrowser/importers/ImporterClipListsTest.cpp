// The importers' clip lists and the publishing rule of their commit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImporterTestClips.h"
#include "common/importers/ImporterClipLists.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"

namespace {

using ClipPtr = platform::ComPtr<IYolClipInfo>;

struct ClipSpec {
  LONG checkSum;
  std::wstring path;

  // Lets EXPECT_EQ compare whole vectors, so checksum, path and order must all agree.
  friend bool operator==(const ClipSpec&, const ClipSpec&) = default;
};

// gtest finds this through argument-dependent lookup and prints a clip as 5:/f/five when a
// comparison fails.
void PrintTo(const ClipSpec& clip, std::ostream* out) {
  *out << clip.checkSum << ":" << platform::WideToUtf8(clip.path);
}

std::vector<ClipPtr> MakeClips(const std::vector<ClipSpec>& specs) {
  std::vector<ClipPtr> clips;
  for (const ClipSpec& spec : specs) clips.push_back(MakeImporterTestClip(spec.checkSum, spec.path));
  return clips;
}

// The raw pointers only borrow from clips, which must live until the call returns.
void Register(CImporterClipLists& lists, const std::vector<ClipPtr>& clips) {
  std::vector<IYolClipInfo*> raw;
  for (const ClipPtr& clip : clips) raw.push_back(clip.Get());
  lists.Register(static_cast<ULONG>(raw.size()), raw.data());
}

// Reads through the public accessor, index by index. The ComPtr releases what it was handed at the
// end of each turn, so reading leaves no references behind.
std::vector<ClipSpec> Published(const CImporterClipLists& lists) {
  std::vector<ClipSpec> published;
  for (ULONG i = 0; i < lists.PublishedCount(); ++i) {
    ClipPtr clip;
    EXPECT_EQ(lists.GetPublished(i, clip.ReleaseAndGetAddressOf()), S_OK);
    published.push_back({clip->GetCheckSum(), clip->GetProjectPath()});
  }
  return published;
}

// The registered clips are published before the check begins, the found ones are entered in the
// order given. finished chooses the commit: false adds to the published clips, true replaces them
// with the check's result.
struct CommitCase {
  const char* name;
  std::vector<ClipSpec> registered;
  std::vector<ClipSpec> found;
  bool finished;
  std::vector<ClipSpec> expected;
};

void PrintTo(const CommitCase& c, std::ostream* out) { *out << c.name; }

class PublishingRule : public ::testing::TestWithParam<CommitCase> {};

TEST_P(PublishingRule, PublishesWhatTheRuleSays) {
  const CommitCase& c = GetParam();
  const std::vector<ClipPtr> registered = MakeClips(c.registered);
  const std::vector<ClipPtr> found = MakeClips(c.found);
  CImporterClipLists lists;
  Register(lists, registered);
  lists.BeginCheck();
  // Each entry must be accepted, so a case may not repeat a checksum within found.
  for (const ClipPtr& clip : found) EXPECT_TRUE(lists.EnterChecked(CImporterClipLists::KeyOf(clip.Get()), clip.Get()));
  if (c.finished) lists.MarkCheckFinished();
  lists.Commit();
  EXPECT_EQ(Published(lists), c.expected);
  // A second commit changes nothing in either state.
  lists.Commit();
  EXPECT_EQ(Published(lists), c.expected);
}

// While the check runs, new clips are appended by unsigned checksum: 5 stays in front, then come
// 3, 7 and -1, which is the largest value once read as unsigned. After a finished check the result
// is the found list itself: 7, 5, 3 in the order entered, with 5 at its new path and 6 gone.
INSTANTIATE_TEST_SUITE_P(
    Commits, PublishingRule,
    ::testing::Values(
        CommitCase{"RunningAppendsNewClipsInUnsignedChecksumOrder",
                   {{5, L"/f/five"}},
                   {{-1, L"/f/high"}, {7, L"/f/seven"}, {3, L"/f/three"}},
                   false,
                   {{5, L"/f/five"}, {3, L"/f/three"}, {7, L"/f/seven"}, {-1, L"/f/high"}}},
        CommitCase{
            "RunningLeavesAPublishedChecksumInPlace", {{5, L"/f/old"}}, {{5, L"/f/new"}}, false, {{5, L"/f/old"}}},
        CommitCase{"RunningNeverRemovesUnconfirmedClips",
                   {{1, L"/f/one"}, {2, L"/f/two"}},
                   {{3, L"/f/three"}},
                   false,
                   {{1, L"/f/one"}, {2, L"/f/two"}, {3, L"/f/three"}}},
        CommitCase{"FinalCommitIsExactlyTheCheckResultInCheckOrder",
                   {{5, L"/f/old"}, {6, L"/f/gone"}},
                   {{7, L"/f/seven"}, {5, L"/f/new"}, {3, L"/f/three"}},
                   true,
                   {{7, L"/f/seven"}, {5, L"/f/new"}, {3, L"/f/three"}}},
        CommitCase{"FinalCommitOfAnEmptyCheckPublishesNothing", {{1, L"/f/one"}}, {}, true, {}}),
    [](const testing::TestParamInfo<CommitCase>& test) { return std::string(test.param.name); });

TEST(ImporterClipLists, RegisterKeepsTheFirstOfEqualChecksumsAndSkipsNull) {
  const std::vector<ClipPtr> clips = MakeClips({{9, L"/f/first"}, {4, L"/f/four"}, {9, L"/f/second"}});
  std::vector<IYolClipInfo*> raw{clips[0].Get(), nullptr, clips[1].Get(), clips[2].Get()};
  CImporterClipLists lists;
  lists.Register(static_cast<ULONG>(raw.size()), raw.data());
  // A count of zero with a null array is accepted and leaves the published clips as they are.
  lists.Register(0, nullptr);
  EXPECT_EQ(Published(lists), (std::vector<ClipSpec>{{9, L"/f/first"}, {4, L"/f/four"}}));
  EXPECT_EQ(ReferencesOf(clips[2].Get()), 1u) << "a skipped clip is not held";
}

TEST(ImporterClipLists, GetPublishedAtTheCountIsRefusedWithoutTouchingTheOutput) {
  CImporterClipLists lists;
  Register(lists, MakeClips({{1, L"/f/one"}}));
  // A marker address that is compared but never dereferenced. Any write to the output would show,
  // even one of null.
  auto* const untouched = reinterpret_cast<IYolClipInfo*>(0x1234);
  IYolClipInfo* clip = untouched;
  // One clip is published, so index 1 is the first one out of range.
  EXPECT_EQ(lists.GetPublished(1, &clip), E_INVALIDARG);
  EXPECT_EQ(clip, untouched);
}

TEST(ImporterClipLists, FinalCommitReleasesTheClipsItDrops) {
  const std::vector<ClipPtr> registered = MakeClips({{1, L"/f/kept"}, {2, L"/f/gone"}});
  const ClipPtr confirmed = MakeImporterTestClip(1, L"/f/kept");
  CImporterClipLists lists;
  Register(lists, registered);
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(1, confirmed.Get()));
  lists.MarkCheckFinished();
  lists.Commit();
  // The test's own ComPtr accounts for one reference in each count. Clip 1 is released although
  // its checksum was confirmed, because the confirmed object takes its place; that one counts 2,
  // the test's reference and the list's.
  EXPECT_EQ(ReferencesOf(registered[0].Get()), 1u);
  EXPECT_EQ(ReferencesOf(registered[1].Get()), 1u);
  EXPECT_EQ(ReferencesOf(confirmed.Get()), 2u);
}

TEST(ImporterClipLists, AfterTheFinalCommitNothingChangesUntilTheNextCheck) {
  const std::vector<ClipPtr> clips = MakeClips({{1, L"/f/one"}, {2, L"/f/two"}});
  CImporterClipLists lists;
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(1, clips[0].Get()));
  lists.MarkCheckFinished();
  lists.Commit();
  (void)lists.EnterChecked(2, clips[1].Get());  // the published clips are what counts
  // The finished check has already been published, so clip 2, entered since then, must not appear.
  lists.Commit();
  EXPECT_EQ(Published(lists), (std::vector<ClipSpec>{{1, L"/f/one"}}));

  // A new check puts the lists back into the running state: clip 1 stays published although this
  // check never confirms it, and clip 2 is appended.
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(2, clips[1].Get()));
  lists.Commit();
  EXPECT_EQ(Published(lists), (std::vector<ClipSpec>{{1, L"/f/one"}, {2, L"/f/two"}}));
}

TEST(ImporterClipLists, RemoveForgetsTheChecksumInBothLists) {
  const std::vector<ClipPtr> clips = MakeClips({{1, L"/f/one"}, {2, L"/f/two"}});
  const ClipPtr other = MakeImporterTestClip(1, L"/f/same-checksum");
  CImporterClipLists lists;
  Register(lists, clips);
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(1, clips[0].Get()));
  // The clip handed over is another object with another path, so the checksum alone decides what
  // is removed.
  lists.Remove(other.Get());
  EXPECT_EQ(lists.FindChecked(1), nullptr);
  lists.MarkCheckFinished();
  lists.Commit();
  // Clip 1 was taken out of both lists and clip 2 was never confirmed, so the final commit has
  // nothing to publish.
  EXPECT_TRUE(Published(lists).empty());
}

TEST(ImporterClipLists, AReplaceRuleLetsAFoundClipTakeThePublishedPlaceWhileRunning) {
  const std::vector<ClipPtr> registered = MakeClips({{1, L"/f/stale"}, {2, L"/f/two"}});
  const ClipPtr fresh = MakeImporterTestClip(1, L"/f/fresh");
  CImporterClipLists lists;
  Register(lists, registered);
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(1, fresh.Get()));
  // The rule receives the published clip first and answers true to let it go. The found clip does
  // not inherit the old position: it is appended like a new one, which gives 2, then 1.
  lists.Commit(
      [](IYolClipInfo* published, IYolClipInfo*) { return std::wstring(published->GetProjectPath()) == L"/f/stale"; });
  EXPECT_EQ(Published(lists), (std::vector<ClipSpec>{{2, L"/f/two"}, {1, L"/f/fresh"}}));
  EXPECT_EQ(ReferencesOf(registered[0].Get()), 1u);
}

TEST(ImporterClipLists, ReplaceCheckedKeepsTheCheckOrder) {
  const std::vector<ClipPtr> clips = MakeClips({{1, L"/f/one"}, {2, L"/f/two"}, {1, L"/f/update"}});
  CImporterClipLists lists;
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(1, clips[0].Get()));
  EXPECT_TRUE(lists.EnterChecked(2, clips[1].Get()));
  // A checksum already entered is refused and the first clip stays, until ReplaceChecked swaps it
  // in its position. ReplaceChecked in turn refuses checksum 3, which was never entered.
  EXPECT_FALSE(lists.EnterChecked(1, clips[2].Get()));
  EXPECT_TRUE(lists.ReplaceChecked(1, clips[2].Get()));
  EXPECT_FALSE(lists.ReplaceChecked(3, clips[2].Get()));
  lists.MarkCheckFinished();
  lists.Commit();
  EXPECT_EQ(Published(lists), (std::vector<ClipSpec>{{1, L"/f/update"}, {2, L"/f/two"}}));
}

TEST(ImporterClipLists, AnUnreadableFolderKeepsItsPublishedClipsThroughTheFinalCommit) {
  const std::vector<ClipPtr> registered = MakeClips({{1, L"/share/a.mp4"},
                                                     {2, L"/share/sub/b.mp4"},
                                                     {3, L"/shared/c.mp4"},
                                                     {4, L"/local/d.mp4"},
                                                     {5, L"/share/e.mp4"}});
  const ClipPtr confirmed = MakeImporterTestClip(5, L"/share/e.mp4");
  const auto log = RecordingLogWriter::Create();
  CImporterClipLists lists;
  Register(lists, registered);
  lists.BeginCheck();
  EXPECT_TRUE(lists.EnterChecked(5, confirmed.Get()));
  // Two clips are kept, 1 and 2. Clip 5 lies in the folder too but is already confirmed, /shared/
  // only resembles /share/, and clip 4 lies elsewhere. This has to happen before the final commit,
  // which drops whatever the check does not hold.
  EXPECT_EQ(lists.KeepUnreadableFolder(L"/share/", L"Movie File", CJovLog(log.Get())), 2u);
  lists.MarkCheckFinished();
  lists.Commit();

  // The confirmed clip was entered first and leads; the kept ones follow in their published order.
  EXPECT_EQ(Published(lists),
            (std::vector<ClipSpec>{{5, L"/share/e.mp4"}, {1, L"/share/a.mp4"}, {2, L"/share/sub/b.mp4"}}));
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn,
                       L"[Movie File] folder cannot be read, its 2 published clips are kept : /share/"),
            1);
}

struct FolderCase {
  const wchar_t* path;
  const wchar_t* folder;
  bool inside;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << platform::WideToUtf8(c.path) << " in " << platform::WideToUtf8(c.folder);
}

class PathInFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PathInFolder, ComparesWholeComponents) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(IsPathInFolder(c.path, c.folder), c.inside);
}

// A path counts as inside only when it lies below the folder, at any depth. /a/bc/d.mp4 merely
// shares the text /a/b, and the folder itself is not inside itself, with or without a trailing
// slash. Extra slashes after the folder make no difference, the root takes /x.mp4, and an empty
// folder does not take even an absolute path.
INSTANTIATE_TEST_SUITE_P(Paths, PathInFolder,
                         ::testing::Values(FolderCase{L"/a/b/c.mp4", L"/a/b", true},
                                           FolderCase{L"/a/b/c/d.mp4", L"/a/b", true},
                                           FolderCase{L"/a/b/c.mp4", L"/a/b//", true},
                                           FolderCase{L"/a/bc/d.mp4", L"/a/b", false},
                                           FolderCase{L"/a/b", L"/a/b", false}, FolderCase{L"/a/b/", L"/a/b", false},
                                           FolderCase{L"/x.mp4", L"/", true}, FolderCase{L"/a/b/c.mp4", L"", false},
                                           FolderCase{L"relative/c.mp4", L"/a", false}));

}  // namespace
