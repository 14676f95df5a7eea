/*
 * Tracks of scripted readers are turned into a fake player with a video format of the wanted rate.
 * A rate of 30000 over a scale of 1001 gives about 29.97 frames a second.
 */
#include "TestTimeline.h"

platform::ComPtr<IRovaVideoInfo> VideoInfoAtRate(UINT rate, UINT scale, INT width, INT height) {
  platform::ComPtr<IRovaVideoInfo> info;
  // Null comes back when the format cannot be created or refuses NV12.
  if (FAILED(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr))) return info;
  if (FAILED(info->SetFourCC(VideoFourCC_NV12))) return nullptr;
  info->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  info->SetFrameRate(RovaMakePair(rate, scale));
  return info;
}

platform::ComPtr<FakeTimeLinePlayer> MakeTimeline(const std::vector<std::vector<TimelineFile>>& tracks, UINT rate,
                                                  UINT scale) {
  auto player = FakeTimeLinePlayer::Create();
  for (const auto& files : tracks) {
    FakeTimeLinePlayer::Track track;
    for (const TimelineFile& file : files)
      track.files.push_back({file.start, file.end, 0, platform::ComPtr<IRovaFileReader>(file.reader.Get())});
    player->tracks.push_back(std::move(track));
  }
  // Only the rate is passed, so the size is the default 1920x1080; a test needing another replaces
  // videoInfo afterwards.
  player->videoInfo = VideoInfoAtRate(rate, scale);
  return player;
}
