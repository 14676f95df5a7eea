#include <gtest/gtest.h>

#include <vector>

#include "RovaReader/bridge/COverlayControl.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

class OverlayControlTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test dereferences a null
  // control_.
  void SetUp() override { ASSERT_EQ(COverlayControl::CreateInstance(control_.ReleaseAndGetAddressOf()), S_OK); }

  std::vector<UINT64> Ids() {
    std::vector<UINT64> ids;
    for (INT i = 0; i < control_->GetOverlayCount(); ++i) {
      UINT64 id = 0;
      EXPECT_EQ(control_->GetOverlay(i, nullptr, nullptr, nullptr, &id), S_OK);
      ids.push_back(id);
    }
    return ids;
  }

  static ComPtr<IRovaImageOverlay> Image() {
    ComPtr<IRovaImageOverlay> image;
    EXPECT_EQ(CreateRovaImageOverlay(image.ReleaseAndGetAddressOf(), nullptr), S_OK);
    return image;
  }

  ComPtr<IRovaFileReaderImageOverlayControl> control_;
};

TEST_F(OverlayControlTest, KeepsOpenEndedRangesAsGiven) {
  const auto image = Image();
  ASSERT_EQ(control_->AddOverlay(-1, -1, image.Get(), 7), S_OK);
  INT start = 0;
  INT end = 0;
  ComPtr<IRovaImageOverlay> held;
  UINT64 id = 0;
  ASSERT_EQ(control_->GetOverlay(0, &start, &end, held.ReleaseAndGetAddressOf(), &id), S_OK);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
  // Pointer equality shows that the entry holds the same image object, not a copy.
  EXPECT_EQ(held.Get(), image.Get());
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(control_->GetOverlay(0, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(OverlayControlTest, IndexOutsideTheListIsRefused) {
  ASSERT_EQ(control_->AddOverlay(0, 1, nullptr, 1), S_OK);
  EXPECT_EQ(control_->GetOverlay(-1, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(control_->GetOverlay(1, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(control_->RemoveOverlay(1), E_INVALIDARG);
  EXPECT_EQ(control_->RemoveOverlay(-1), E_INVALIDARG);
}

TEST_F(OverlayControlTest, SameIdActsOnTheFirstAddedEachTime) {
  ASSERT_EQ(control_->AddOverlay(0, 10, nullptr, 5), S_OK);
  ASSERT_EQ(control_->AddOverlay(3, 4, nullptr, 6), S_OK);
  ASSERT_EQ(control_->AddOverlay(20, 30, nullptr, 5), S_OK);
  INT start = -9;
  EXPECT_EQ(control_->FindOverlay(5, &start, nullptr, nullptr), S_OK);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(control_->RemoveOverlayById(5), S_OK);
  EXPECT_EQ(control_->FindOverlay(5, &start, nullptr, nullptr), S_OK);
  EXPECT_EQ(start, 20);
  EXPECT_EQ(control_->RemoveOverlayById(5), S_OK);
  EXPECT_EQ(control_->RemoveOverlayById(5), E_INVALIDARG);
  EXPECT_EQ(control_->FindOverlay(5, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(Ids(), std::vector<UINT64>{6});
}

TEST_F(OverlayControlTest, RemovingMovesTheLaterEntriesUp) {
  for (UINT64 id = 1; id <= 3; ++id) ASSERT_EQ(control_->AddOverlay(0, 1, nullptr, id), S_OK);
  EXPECT_EQ(control_->RemoveOverlay(0), S_OK);
  EXPECT_EQ(Ids(), (std::vector<UINT64>{2, 3}));
  EXPECT_EQ(control_->ClearOverlays(), S_OK);
  EXPECT_EQ(control_->GetOverlayCount(), 0);
}

TEST_F(OverlayControlTest, HoldsTheImageUntilTheEntryGoes) {
  auto image = Image();
  IRovaImageOverlay* raw = image.Get();
  ASSERT_EQ(control_->AddOverlay(0, 1, raw, 1), S_OK);
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 2u);  // the caller's and the entry's
  ASSERT_EQ(control_->RemoveOverlay(0), S_OK);
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);
}

}  // namespace
