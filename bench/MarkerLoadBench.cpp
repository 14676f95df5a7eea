// Loads 10,000 custom markers into the marker manager as the analysis
// result loader does (one AddCustomMarker each, every add keeping the list
// sorted), and 10,000 user markers from a user marker file (sorted once per
// load); beside them, in the same run, one std::sort of the same records by
// frame. Each load and the sort take turns in 3 rounds, the side that goes
// first changing from round to round; each figure is the median of its
// rounds, with their spread. Past about a second for the adds (their
// median), the loader needs a single sort per load.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaVideoInfo.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/FakeTimeLinePlayer.h"

namespace {

using platform::ComPtr;

constexpr int kMarkers = 10000;
constexpr int kRuns = 3;

std::vector<INT> Frames() {
  std::mt19937 random(10000);
  std::vector<INT> frames(kMarkers);
  for (INT& frame : frames) frame = static_cast<INT>(random() % 1000000);
  return frames;
}

double SortPeerMs(const std::vector<INT>& frames) {
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> records;
  for (INT frame : frames) {
    auto record = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
    record->markerFrame = frame;
    records.push_back(std::move(record));
  }
  return bench::TimedMs([&] {
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a->markerFrame < b->markerFrame; });
  });
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "MarkerLoadBench";
  std::filesystem::create_directories(folder);
  const std::vector<INT> frames = Frames();

  ComPtr<FakeTimeLinePlayer> player = FakeTimeLinePlayer::Create();
  player->tracks.resize(1);
  CreateRovaVideoInfo(player->videoInfo.ReleaseAndGetAddressOf(), nullptr);
  player->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));

  const std::filesystem::path file = folder / "markers.xml";
  {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client><markerList>";
    for (INT frame : frames)
      out << "<marker><trackID>-1</trackID><markerFrame>" << frame
          << "</markerFrame><markerType>2</markerType></marker>";
    out << "</markerList></sov5client>";
  }

  const auto sort = [&] { return SortPeerMs(frames); };
  const bench::Rounds adds = bench::Alternate(
      kRuns,
      [&] {
        ComPtr<IJovMarkerManager> markers;
        bench::Require(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), nullptr, nullptr,
                                           platform::WideFromPath(folder), L"b"),
                       "CreateMarkerManager");
        ComPtr<IJovMarkerManager2> custom;
        markers.As(custom);
        return bench::TimedMs([&] {
          for (INT frame : frames)
            bench::Require(custom->AddCustomMarker(3, L"Result", L"", -1, -1, frame, nullptr, 0, -1, L""),
                           "AddCustomMarker");
        });
      },
      sort);
  const bench::Rounds loads = bench::Alternate(
      kRuns,
      [&] {
        ComPtr<IJovMarkerManager> markers;
        bench::Require(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), nullptr, nullptr,
                                           platform::WideFromPath(folder), L"b", player.Get(), 0),
                       "CreateMarkerManager");
        return bench::TimedMs([&] {
          bench::Require(markers->LoadUserMarkerFile(platform::WideFromPath(file).c_str()), "LoadUserMarkerFile");
        });
      },
      sort);

  const bench::RoundsTable table("ms", kRuns);
  table.Row("10,000 AddCustomMarker", adds, "one std::sort of the records", bench::TargetNote(adds.OurMedian(), 1000));
  table.Row("10,000 user markers from a file", loads, "one std::sort of the records");
  std::filesystem::remove_all(folder);
  return 0;
}
