/*
 * Checks image overlays, which hold one description each, and the ordered list that holds
 * overlays. An overlay copies the description it is given, while a list shares the overlays added
 * to it and may hold null entries. Copying or cloning a list is deep: new overlays are made and
 * null entries are dropped. The helpers turn lists into vectors of path strings, so order and gaps
 * can be compared in one step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// The struct starts zeroed and at most length - 1 characters are copied, so the path is terminated
// even when it is cut short.
RovaImageOverlayParam Param(const wchar_t* path, INT x = 0) {
  RovaImageOverlayParam param{};
  std::wcsncpy(param.filePath, path, ROVA_IMAGE_OVERLAY_PATH_LENGTH - 1);
  param.x = x;
  param.y = 7;
  param.fit = 0;
  param.enable = 1;
  return param;
}

// Without a path the overlay is left with no description. With one, param dies at the end of the
// block, so the overlay must have copied it by then.
ComPtr<IRovaImageOverlay> MakeOverlay(const wchar_t* path = nullptr, INT x = 0) {
  IRovaImageOverlay* overlay = nullptr;
  EXPECT_EQ(CreateRovaImageOverlay(&overlay, nullptr), S_OK);
  if (path) {
    const auto param = Param(path, x);
    EXPECT_EQ(overlay->SetParam(&param), S_OK);
  }
  return ComPtr<IRovaImageOverlay>::Adopt(overlay);
}

ComPtr<IRovaVideoFrameOverlayControl> MakeList() {
  IRovaVideoFrameOverlayControl* list = nullptr;
  EXPECT_EQ(CreateRovaVideoFrameOverlayControl(&list, nullptr), S_OK);
  return ComPtr<IRovaVideoFrameOverlayControl>::Adopt(list);
}

// GetParam lends a pointer into the overlay; returning a wstring copies the path, so the result
// outlives the overlay.
std::wstring PathOf(IRovaImageOverlay* overlay) {
  const RovaImageOverlayParam* param = nullptr;
  if (FAILED(overlay->GetParam(&param))) return L"<none>";
  return param->filePath;
}

std::vector<std::wstring> Paths(IRovaVideoFrameOverlayControl* list) {
  std::vector<std::wstring> paths;
  for (INT i = 0; i < list->GetCount(); ++i) {
    ComPtr<IRovaImageOverlay> overlay;
    const HRESULT hr = list->GetAt(i, overlay.ReleaseAndGetAddressOf());
    paths.push_back(hr == E_NOINTERFACE ? L"<empty>" : PathOf(overlay.Get()));
  }
  return paths;
}

TEST(ImageOverlay, HoldsItsOwnCopyOfTheDescription) {
  auto overlay = MakeOverlay();
  const RovaImageOverlayParam* held = nullptr;
  EXPECT_EQ(overlay->GetParam(&held), E_NOINTERFACE) << "a fresh overlay has no description";

  auto param = Param(L"/data/logo.png", 12);
  // Filled with a non-zero pattern so that the zeros found in the held copy prove these bytes were
  // left out.
  std::memset(param.reserved, 0xAB, sizeof(param.reserved));
  ASSERT_EQ(overlay->SetParam(&param), S_OK);
  param.x = 99;
  ASSERT_EQ(overlay->GetParam(&held), S_OK);
  EXPECT_NE(held, &param);
  EXPECT_STREQ(held->filePath, L"/data/logo.png");
  EXPECT_EQ(held->x, 12);
  EXPECT_EQ(held->y, 7);
  EXPECT_EQ(held->fit, 0);
  EXPECT_EQ(held->enable, 1);
  for (BYTE b : held->reserved) EXPECT_EQ(b, 0) << "reserved bytes are never copied";

  EXPECT_EQ(overlay->SetParam(nullptr), S_OK);
  EXPECT_EQ(PathOf(overlay.Get()), L"/data/logo.png") << "null keeps the description";
}

TEST(ImageOverlay, PathsThatFillTheWholeFieldAreRefused) {
  auto overlay = MakeOverlay(L"/kept.png");
  RovaImageOverlayParam param{};
  // Fills all 1024 characters and leaves no terminator, so reading the path as a string would run
  // past the field.
  std::wmemset(param.filePath, L'a', ROVA_IMAGE_OVERLAY_PATH_LENGTH);
  EXPECT_EQ(overlay->SetParam(&param), E_INVALIDARG);
  EXPECT_EQ(PathOf(overlay.Get()), L"/kept.png");

  param.filePath[ROVA_IMAGE_OVERLAY_PATH_LENGTH - 1] = L'\0';
  ASSERT_EQ(overlay->SetParam(&param), S_OK) << "1023 characters fit";
  EXPECT_EQ(PathOf(overlay.Get()).size(), 1023u);
}

// An overlay without a description has nothing to give, so the copy succeeds and changes nothing,
// as SetParam does with null.
TEST(ImageOverlay, CopyingAnEmptyOverlayLeavesTheDestinationAsItWas) {
  auto empty = MakeOverlay();
  auto destination = MakeOverlay(L"/kept.png");
  EXPECT_EQ(empty->CopyTo(destination.Get()), S_OK);
  EXPECT_EQ(PathOf(destination.Get()), L"/kept.png");

  ComPtr<IRovaImageOverlay> clone;
  ASSERT_EQ(destination->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(PathOf(clone.Get()), L"/kept.png");
}

TEST(OverlayControl, KeepsOrderAndEmptyEntriesAndChecksIndexes) {
  auto list = MakeList();
  auto a = MakeOverlay(L"A");
  ASSERT_EQ(list->Add(a.Get()), S_OK);
  ASSERT_EQ(list->Add(nullptr), S_OK);
  // The temporary pointer drops its reference at the end of the statement; from then on the list
  // alone keeps this overlay alive.
  ASSERT_EQ(list->Add(MakeOverlay(L"C").Get()), S_OK);
  EXPECT_EQ(Paths(list.Get()), (std::vector<std::wstring>{L"A", L"<empty>", L"C"}));

  ComPtr<IRovaImageOverlay> got;
  EXPECT_EQ(list->GetAt(0, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got.Get(), a.Get()) << "the list shares what was added";
  // The two nearest invalid indexes: one below the first entry, and the count itself.
  for (INT bad : {-1, 3}) {
    EXPECT_EQ(list->GetAt(bad, got.ReleaseAndGetAddressOf()), E_INVALIDARG) << bad;
    EXPECT_EQ(list->RemoveAt(bad), E_INVALIDARG) << bad;
  }

  // Removes the null entry, and C moves down from index 2 to 1.
  ASSERT_EQ(list->RemoveAt(1), S_OK);
  EXPECT_EQ(Paths(list.Get()), (std::vector<std::wstring>{L"A", L"C"}));
  ASSERT_EQ(list->Clear(), S_OK);
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(OverlayControl, CopiesHoldNewOverlaysAndSkipEmptyEntries) {
  auto source = MakeList();
  auto a = MakeOverlay(L"A", 1);
  ASSERT_EQ(source->Add(a.Get()), S_OK);
  ASSERT_EQ(source->Add(nullptr), S_OK);
  ASSERT_EQ(source->Add(MakeOverlay(L"B", 2).Get()), S_OK);
  auto destination = MakeList();
  ASSERT_EQ(destination->Add(MakeOverlay(L"old").Get()), S_OK);

  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  // Three entries become two, because the null one is skipped, and the destination's "old" entry
  // is replaced rather than added to.
  EXPECT_EQ(Paths(destination.Get()), (std::vector<std::wstring>{L"A", L"B"}));

  ComPtr<IRovaImageOverlay> copied;
  ASSERT_EQ(destination->GetAt(0, copied.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(copied.Get(), a.Get());
  const auto changed = Param(L"changed");
  ASSERT_EQ(a->SetParam(&changed), S_OK);
  EXPECT_EQ(PathOf(copied.Get()), L"A") << "changing the original leaves the copy alone";

  ComPtr<IRovaVideoFrameOverlayControl> clone;
  ASSERT_EQ(source->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  // The clone is taken after the original was changed, so it shows the new path, while the earlier
  // copy still shows A.
  EXPECT_EQ(Paths(clone.Get()), (std::vector<std::wstring>{L"changed", L"B"}));

  // Copying onto itself leaves the list as it is: even the null entry stays, which a copy into
  // another list would drop.
  ASSERT_EQ(source->CopyTo(source.Get()), S_OK);
  EXPECT_EQ(source->GetCount(), 3) << "copying a list onto itself loses nothing";
}

TEST(OverlayControl, ClonesKeepTheLogger) {
  auto logger = RecordingLogger::Create();
  const ULONG before = logger->References();
  IRovaVideoFrameOverlayControl* list = nullptr;
  ASSERT_EQ(CreateRovaVideoFrameOverlayControl(&list, logger.Get()), S_OK);
  IRovaImageOverlay* overlay = nullptr;
  ASSERT_EQ(CreateRovaImageOverlay(&overlay, logger.Get()), S_OK);
  const auto param = Param(L"x");
  ASSERT_EQ(overlay->SetParam(&param), S_OK);
  ASSERT_EQ(list->Add(overlay), S_OK);
  // Gives up the test's own reference; the list still holds the overlay, so the logger count does
  // not fall here.
  overlay->Release();
  IRovaVideoFrameOverlayControl* clone = nullptr;
  ASSERT_EQ(list->Clone(&clone), S_OK);
  // One reference each for the list, its overlay, the cloned list and the cloned overlay makes
  // four. Releasing the two lists must give back all of them, since each list frees the overlay it
  // holds.
  EXPECT_EQ(logger->References(), before + 4) << "list, overlay, and their clones";
  clone->Release();
  list->Release();
  EXPECT_EQ(logger->References(), before);
}

}  // namespace
