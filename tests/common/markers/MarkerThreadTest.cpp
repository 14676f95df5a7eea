// Positions read and refreshed on the UI thread while the analysis result
// loader's worker adds custom markers.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The analysis result loader adds from its worker while the seek bar and the
// timeline draw the positions and the UI thread refreshes them.
TEST(MarkerThreadTest, PositionsReadWhileAWorkerAddsAreAlwaysWhole) {
  TemporaryFolder folder;
  ComPtr<IJovMarkerManager> markers_;
  ASSERT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), nullptr, nullptr,
                                platform::WideFromPath(folder.Path()), L"Visit"),
            S_OK);
  ComPtr<IJovMarkerManager2> custom_;
  ASSERT_EQ(markers_.As(custom_), S_OK);
  for (int round = 0; round < 20; ++round) {
    custom_->ClearCustomMarker();
    std::atomic<bool> done{false};
    int refused = 0;
    std::thread worker([&] {
      for (INT frame = 0; frame < 200; ++frame)
        if (custom_->AddCustomMarker(3, L"Result", L"", 7, 0, frame, nullptr, 0, -1, L"") != S_OK) ++refused;
      done = true;
    });
    while (!done) {
      const MarkerPositions positions = markers_->GetMarkerPositions();
      for (size_t i = 1; i < positions->size(); ++i) ASSERT_LT((*positions)[i - 1], (*positions)[i]);
      markers_->Refresh();
    }
    worker.join();
    ASSERT_EQ(refused, 0);
    ASSERT_EQ(markers_->GetMarkerPositions()->size(), 200u);
  }
}

}  // namespace
