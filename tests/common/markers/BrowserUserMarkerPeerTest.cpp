// The user marker file between the browser and the player, with the
// browser's own exchange-file code as the peer: the markers the browser
// downloads from a clip load into the player's marker manager, and the file
// the player saves uploads back into a clip with every field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RovaVideoInfo.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/player/Sorvand5ClientUserMarker.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/markers/CMarkerManager.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

struct Chapter {
  std::wstring still;
  LONG track;
  LONG ms;
  LONGLONG time27;
  std::wstring comment;
  bool operator==(const Chapter&) const = default;
};

ComPtr<IYolClipUserMovieChapterInfo2> ChaptersOf(IYolClipInfo* clip) {
  return QueryAs<IYolClipUserMovieChapterInfo2>(QueryAs<IYolClipUserMovieChapterInfo>(clip).Get());
}

ComPtr<IYolClipInfo> ClipWith(const std::vector<Chapter>& chapters) {
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  for (const Chapter& c : chapters)
    EXPECT_EQ(ChaptersOf(clip.Get())
                  ->Add(c.still.empty() ? nullptr : c.still.c_str(), c.track, c.ms, c.time27,
                        c.comment.empty() ? nullptr : c.comment.c_str()),
              S_OK);
  return clip;
}

std::vector<Chapter> ChaptersIn(IYolClipInfo* clip) {
  std::vector<Chapter> chapters;
  const ULONG count = QueryAs<IYolClipUserMovieChapterInfo>(clip)->GetCount();
  for (ULONG index = 0; index < count; ++index) {
    LPCWSTR still = nullptr;
    LPCWSTR comment = nullptr;
    Chapter chapter{};
    EXPECT_EQ(ChaptersOf(clip)->Get(index, &still, &chapter.track, &chapter.ms, &chapter.time27, &comment), S_OK);
    chapter.still = still ? still : L"";
    chapter.comment = comment ? comment : L"";
    chapters.push_back(chapter);
  }
  return chapters;
}

constexpr LONGLONG k27MHz = 27000000;

}  // namespace

TEST(BrowserUserMarkerPeerTest, MarkersCrossToThePlayerAndBackWithEveryField) {
  TemporaryFolder folder;
  const ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();
  const ComPtr<FakeTimeLinePlayer> player = FakeTimeLinePlayer::Create();
  player->tracks.resize(2);
  ASSERT_EQ(CreateRovaVideoInfo(player->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
  player->videoInfo->SetFrameRate(RovaMakePair(30, 1));
  // The timeline starts 10 s (300 frames) into the recording.
  const INT64 recordStart = 10 * k27MHz;
  const std::wstring elsewhere = platform::WideFromPath(folder.File("Müller/山田 1.jpg"));
  const std::vector<Chapter> sent = {
      {elsewhere, 1, 5000, 15 * k27MHz, L"Müller\r\n山田"},
      {L"", 0, 1000, 40 * k27MHz, L""},
  };
  const ComPtr<IYolClipInfo> clip = ClipWith(sent);
  const std::wstring exchange = platform::WideFromPath(folder.File("marker 山田.xml"));
  ASSERT_EQ(Sorvand5ClientUserMarker::DownloadUserMarker(log.Get(), clip.Get(), exchange), S_OK);

  ComPtr<IJovMarkerManager> markers;
  ASSERT_EQ(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), log.Get(), nullptr,
                                platform::WideFromPath(folder.File("stills")), L"visit", player.Get(), recordStart),
            S_OK);
  ASSERT_EQ(markers->LoadUserMarkerFile(exchange.c_str()), S_OK);
  ASSERT_EQ(markers->GetMarkerCount(), 2);
  JOV_UI_STATE_MARKER_INFO_PTR first;
  JOV_UI_STATE_MARKER_INFO_PTR second;
  ASSERT_EQ(markers->GetMarker(0, first), S_OK);
  ASSERT_EQ(markers->GetMarker(1, second), S_OK);
  // Frame order: 15 s into the recording is frame 150; the second marker's
  // time from the recording's start (40 s) wins over its 1000 ms.
  EXPECT_EQ(first->markerFrame, 150);
  EXPECT_EQ(first->trackNo, 1);
  EXPECT_EQ(first->markerType, 2);
  EXPECT_EQ(std::wstring(first->filePath), elsewhere);
  EXPECT_EQ(std::wstring(first->comment), L"Müller\r\n山田");
  EXPECT_EQ(second->markerFrame, 900);
  EXPECT_EQ(second->trackNo, 0);

  const std::wstring saved = platform::WideFromPath(folder.File("saved 山田.xml"));
  ASSERT_EQ(markers->SaveUserMarkerFile(saved.c_str()), S_OK);
  const ComPtr<IYolClipInfo> back = ClipWith({});
  ASSERT_EQ(Sorvand5ClientUserMarker::UploadUserMarker(log.Get(), back.Get(), saved), S_OK);
  // The player writes milliseconds of the timeline: the second marker's
  // 1000 ms came with a recording time that placed it at 30 s.
  EXPECT_EQ(ChaptersIn(back.Get()), (std::vector<Chapter>{sent[0], {L"", 0, 30000, 40 * k27MHz, L""}}));
  EXPECT_FALSE(log->Mentions(L"山田 1.jpg")) << "still paths stay out of the log";
}
