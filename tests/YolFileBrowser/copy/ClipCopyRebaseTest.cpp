// A copied clip's record pointed at its copies: every kind of path moves,
// renamed copies are followed, the folder is matched without regard to case
// while each path keeps its own case, and paths elsewhere stay.

#include <gtest/gtest.h>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/copy/ClipPathRebase.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CloneClipInfo.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

constexpr wchar_t kProject[] = L"/Src/Ward 3/Case.hdx";

// The record leaves these faces to the objects it holds.
ComPtr<IYolClipUserMovieChapterInfo2> UserChapters(IYolClipInfo* clip) {
  // Two queries are needed: the first finds the chapter list through the record, and the second
  // asks that result, not the record, for the wider interface.
  return QueryAs<IYolClipUserMovieChapterInfo2>(QueryAs<IYolClipUserMovieChapterInfo>(clip).Get());
}
ComPtr<IYolClipUserMovieInOutPresetInfo> InOutLists(IYolClipInfo* clip) {
  return QueryAs<IYolClipUserMovieInOutPresetInfo>(QueryAs<IYolClipUserMovieInOutInfo>(clip).Get());
}

// Holds one path of each kind the rebase must handle, with the folder spelled in several cases and
// two paths that lie elsewhere. The checks are EXPECT rather than ASSERT because a function that
// returns a value cannot use ASSERT.
ComPtr<IYolClipInfo> SourceClip() {
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  EXPECT_EQ(setter->SetProjectPath(kProject), S_OK);
  EXPECT_EQ(setter->AddChannelMovie(0, L"/Src/Ward 3/Cam A.mp4", 30), S_OK);
  EXPECT_EQ(setter->AddChannelMovie(1, L"/src/ward 3/Cam B.MP4", 31), S_OK);
  EXPECT_EQ(setter->AddChapter(7, L"/SRC/WARD 3/Still 1.JPG"), S_OK);
  // This repeats the path of channel 0, so the copy list has to follow the renamed file just as
  // the channel does.
  EXPECT_EQ(setter->AddCopyPath(L"/Src/Ward 3/Cam A.mp4"), S_OK);
  EXPECT_EQ(setter->AddCopyPath(L"/other/Shared.wav"), S_OK);
  EXPECT_EQ(UserChapters(clip.Get())->Add(L"/Src/Ward 3/User.jpg", 1, 40, 1080000000, L"note"), S_OK);
  LONG sceneTime = 50;
  EXPECT_EQ(QueryAs<IYolClipSceneMovieChapterInfo>(clip.Get())->Add(L"/src/Ward 3/Scene.jpg", &sceneTime), S_OK);
  auto lists = InOutLists(clip.Get());
  // An untouched list holds one placeholder entry. Clearing preset 0 first puts the entry added
  // next at index 0, where the test reads it.
  EXPECT_EQ(lists->ClearPreset(0), S_OK);
  // The in still lies in the clip's folder and the out still elsewhere, so one entry shows both a
  // path that moves and one that stays.
  EXPECT_EQ(lists->AddPresetInOut(0, 2, 10, 20, 270, 540, L"/Src/Ward 3/In.jpg", L"/elsewhere/Out.jpg",
                                  L"overlay /Src/Ward 3/"),
            S_OK);
  return clip;
}

struct InOut {
  LONG track, in, out;
  LONGLONG in27, out27;
  std::wstring inStill, outStill, overlay;
};

// Copies the texts out of the local buffers into strings, so the returned entry stays valid after
// the call.
InOut ReadInOut(IYolClipInfo* clip, LONG preset, ULONG index) {
  auto lists = InOutLists(clip);
  InOut entry{};
  wchar_t in[256] = {}, out[256] = {}, overlay[256] = {};
  // The lengths go in as the buffers' capacity in characters. They are passed by pointer, so they
  // are set afresh for each read.
  ULONG inLength = 256, outLength = 256, overlayLength = 256;
  EXPECT_EQ(lists->GetPresetInOut(preset, index, &entry.track, &entry.in, &entry.out, &entry.in27, &entry.out27, in,
                                  &inLength, out, &outLength, overlay, &overlayLength),
            S_OK);
  entry.inStill = in;
  entry.outStill = out;
  entry.overlay = overlay;
  return entry;
}

TEST(ClipCopyRebase, EveryPathOfTheRecordMovesToTheClipFolder) {
  const ComPtr<IYolClipInfo> source = SourceClip();
  ComPtr<IYolClipInfo> clone;
  ASSERT_EQ(CloneClipInfo(source.Get(), clone.ReleaseAndGetAddressOf()), S_OK);
  // Maps a source path to the place its copy landed. Only Cam A is listed, so every other path has
  // to be moved by its folder alone.
  const CopiedFileMap copied{{L"/Src/Ward 3/Cam A.mp4", L"/Dst/Knee/Cam A-0001.mp4"}};
  // The source folder is not an argument; it has to come from the record, whose project path lies
  // in it.
  ASSERT_EQ(RebaseClipPaths(source.Get(), clone.Get(), L"/Dst/Knee", copied), S_OK);

  EXPECT_STREQ(clone->GetProjectPath(), L"/Dst/Knee/Case.hdx");
  auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clone.Get());
  LPCWSTR path = nullptr;
  LONG duration = 0;
  ASSERT_EQ(channels->GetMoviePath(0, 0, &path), S_OK);
  EXPECT_STREQ(path, L"/Dst/Knee/Cam A-0001.mp4") << "the renamed copy";
  ASSERT_EQ(channels->GetMoviePath(1, 0, &path), S_OK);
  EXPECT_STREQ(path, L"/Dst/Knee/Cam B.MP4") << "the folder matched without case, the name kept";
  ASSERT_EQ(channels->GetMovieDuration(1, 0, &duration), S_OK);
  EXPECT_EQ(duration, 31);
  LPCWSTR still = nullptr;
  // The chapter's time is the return value and its path comes through the pointer; 7 is the time
  // given to AddChapter.
  EXPECT_EQ(clone->GetChapter(0, &still), 7);
  EXPECT_STREQ(still, L"/Dst/Knee/Still 1.JPG");
  auto copies = QueryAs<IYolClipCopyInfo>(clone.Get());
  ASSERT_EQ(copies->GetCopyPathCount(), 2u);
  EXPECT_STREQ(copies->GetCopyPath(0), L"/Dst/Knee/Cam A-0001.mp4");
  EXPECT_STREQ(copies->GetCopyPath(1), L"/other/Shared.wav") << "a path outside the clip's folder stays";

  LPCWSTR comment = nullptr;
  LONG channel = 0, time = 0;
  LONGLONG time27 = 0;
  ASSERT_EQ(UserChapters(clone.Get())->Get(0, &still, &channel, &time, &time27, &comment), S_OK);
  EXPECT_STREQ(still, L"/Dst/Knee/User.jpg");
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(time, 40);
  EXPECT_EQ(time27, 1080000000);
  EXPECT_STREQ(comment, L"note");
  auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(clone.Get());
  EXPECT_EQ(scenes->Get(0, &still), 50);
  EXPECT_STREQ(still, L"/Dst/Knee/Scene.jpg");

  const InOut entry = ReadInOut(clone.Get(), 0, 0);
  EXPECT_EQ(entry.inStill, L"/Dst/Knee/In.jpg");
  EXPECT_EQ(entry.outStill, L"/elsewhere/Out.jpg");
  EXPECT_EQ(entry.overlay, L"overlay /Src/Ward 3/") << "the third text is not a path";
  EXPECT_EQ(entry.track, 2);
  EXPECT_EQ(entry.in27, 270);
  EXPECT_EQ(entry.out27, 540);
  // Lists without paths keep their placeholder.
  auto lists = InOutLists(clone.Get());
  // Preset 3 was never cleared or filled in the source, so its single entry still has track -1
  // after cloning and rebasing.
  EXPECT_EQ(lists->GetPresetInOutCount(3), 1);
  EXPECT_EQ(ReadInOut(clone.Get(), 3, 0).track, -1);

  // The source record is left as it was.
  EXPECT_STREQ(source->GetProjectPath(), kProject);
}

TEST(ClipCopyRebase, OnlyALeadingFolderIsReplaced) {
  const CopiedFileMap none;
  // The folder text does occur here, but behind "/a", so it is not a prefix and the path stays
  // whole.
  EXPECT_EQ(RebaseCopiedPath(L"/a/src/x.mp4", L"/src/", L"/dst/", none), L"/a/src/x.mp4");
  EXPECT_EQ(RebaseCopiedPath(L"/SRC/x.mp4", L"/src/", L"/dst/", none), L"/dst/x.mp4");
  // The closing slash of the folder decides this case: "/srcx/" shares the letters of "/src" but
  // does not begin with "/src/".
  EXPECT_EQ(RebaseCopiedPath(L"/srcx/x.mp4", L"/src/", L"/dst/", none), L"/srcx/x.mp4");
  EXPECT_EQ(RebaseCopiedPath(L"", L"/src/", L"/dst/", none), L"");
  // An empty folder is a prefix of every text. Without a case of its own this path would become
  // "/dst//x.mp4".
  EXPECT_EQ(RebaseCopiedPath(L"/x.mp4", L"", L"/dst/", none), L"/x.mp4") << "a clip without a project path";
}

}  // namespace
