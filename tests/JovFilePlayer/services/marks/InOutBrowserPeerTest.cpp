// The in/out file between the browser and the player, with the browser's
// own exchange-file code as the peer: the points the browser downloads from
// a clip load into the player's in/out model, and the file the player saves
// uploads back into a clip with every field.

#include <string>
#include <vector>

#include "InOutFixture.h"
#include "RovaVideoInfo.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/player/Sorvand5ClientInOut.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/text/Path.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

// One in/out point of a clip's current set, as the clip keeps it: 27 MHz
// times count from the start of the recording, -1 for none.
struct Point {
  LONG track;
  LONG in;
  LONG out;
  LONGLONG in27;
  LONGLONG out27;
  std::wstring overlay;
  bool operator==(const Point&) const = default;
};

ComPtr<IYolClipUserMovieInOutPresetInfo> SetsOf(IYolClipInfo* clip) {
  return QueryAs<IYolClipUserMovieInOutPresetInfo>(QueryAs<IYolClipUserMovieInOutInfo>(clip).Get());
}

ComPtr<IYolClipInfo> ClipWith(const std::vector<Point>& points) {
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  const auto sets = SetsOf(clip.Get());
  for (LONG set = 0; set < 6; ++set) EXPECT_EQ(sets->ClearPreset(set), S_OK);
  for (const Point& p : points)
    EXPECT_EQ(sets->AddPresetInOut(0, p.track, p.in, p.out, p.in27, p.out27, nullptr, nullptr, p.overlay.c_str()),
              S_OK);
  return clip;
}

std::vector<Point> PointsOf(IYolClipInfo* clip) {
  const auto sets = SetsOf(clip);
  std::vector<Point> points;
  for (LONG i = 0; i < sets->GetPresetInOutCount(0); ++i) {
    Point point{};
    std::wstring overlay(4096, L'\0');
    ULONG length = static_cast<ULONG>(overlay.size());
    EXPECT_EQ(sets->GetPresetInOut(0, static_cast<ULONG>(i), &point.track, &point.in, &point.out, &point.in27,
                                   &point.out27, nullptr, nullptr, nullptr, nullptr, overlay.data(), &length),
              S_OK);
    overlay.resize(length);
    point.overlay = overlay;
    points.push_back(point);
  }
  return points;
}

class InOutBrowserPeerTest : public InOutFixture {};

TEST_F(InOutBrowserPeerTest, PointsCrossToThePlayerAndBackWithEveryField) {
  // The browser's track IDs are the track tags; 30 frames a second, the
  // timeline 10 s (300 frames, 900,000 ticks a frame) into the recording.
  player_->tracks[0].tag = 1;
  player_->tracks[1].tag = 2;
  player_->videoInfo->SetFrameRate(RovaMakePair(30, 1));
  product_->playerFeatures.insert(16);
  model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"山田 clip", player_.Get(), INT64{270000000});

  constexpr LONGLONG kTick = 900000;
  const std::wstring logo = LR"({"enable":1,"fit":2,"path":"/o/山田 logo.png","x":5,"y":-6})";
  const std::vector<Point> sent = {
      {1, 100, 200, 400 * kTick, 500 * kTick, logo},
      {2, -1, 90, -1, 390 * kTick, L""},
      {2, 30, 40, 330 * kTick, 340 * kTick, L""},
      // A track this content does not have: kept as it came.
      {7, 5, 6, 305 * kTick, 306 * kTick, LR"({"enable":0,"fit":1,"path":"/o/other.png","x":0,"y":0})"},
  };
  const ComPtr<IYolClipInfo> clip = ClipWith(sent);
  const std::wstring downloaded = platform::WideFromPath(folder_.File("inout 山田.xml"));
  ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(log_.Get(), clip.Get(), downloaded), S_OK);

  ASSERT_EQ(model_->Load(downloaded.c_str()), S_OK);
  ASSERT_EQ(ListOrder(0), (Frames{{100, 200}}));
  EXPECT_EQ(ListOrder(1), (Frames{{-1, 90}, {30, 40}}));
  const auto overlay = ListObjects(0)[0]->overlay;
  ASSERT_TRUE(overlay);
  EXPECT_EQ(std::wstring(overlay->filePath), L"/o/山田 logo.png");
  EXPECT_EQ(overlay->x, 5);
  EXPECT_EQ(overlay->y, -6);
  EXPECT_EQ(overlay->fit, 2);
  EXPECT_EQ(overlay->enable, 1);

  const std::wstring saved = platform::WideFromPath(folder_.File("saved 山田.xml"));
  ASSERT_EQ(model_->Save(saved.c_str()), S_OK);
  const ComPtr<IYolClipInfo> back = ClipWith({});
  ASSERT_EQ(Sorvand5ClientInOut::UploadInOut(log_.Get(), back.Get(), saved), S_OK);
  EXPECT_EQ(PointsOf(back.Get()), sent);
}

}  // namespace
