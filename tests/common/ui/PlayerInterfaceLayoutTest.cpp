// The slots other components call the shortcut object, the marker manager
// and the still viewer by.

#include <gtest/gtest.h>

#include "JovKBAccelerator.h"
#include "JovMarkerManager.h"
#include "JovStillViewer.h"
#include "support/InterfaceLayout.h"

namespace {

TEST(PlayerInterfaceLayoutTest, CalledMethodsKeepTheirSlots) {
  // Callers built against these interfaces reach a method by its place in the virtual table,
  // counted from 0; the three IUnknown methods of COM come first, so 3 is the first place after
  // them. A method inserted ahead of GetMarkerCount would move it from 10 to 11, and existing
  // callers would then land in another method. New methods belong at the end.
  const struct {
    std::size_t slot;
    std::size_t expected;
    const char* name;
  } cases[] = {
      {SlotOf(&IJovKBAccelerator::Load), 3, "IJovKBAccelerator::Load"},
      {SlotOf(&IJovKBAccelerator::ResetToDefault), 5, "IJovKBAccelerator::ResetToDefault"},
      {SlotOf(&IJovKBAccelerator::GetAccelerators), 8, "IJovKBAccelerator::GetAccelerators"},
      {SlotOf(&IJovKBAccelerator::UpdateMenuText), 9, "IJovKBAccelerator::UpdateMenuText"},
      {SlotOf(&IJovMarkerManager::LoadFromContentParser), 3, "IJovMarkerManager::LoadFromContentParser"},
      {SlotOf(&IJovMarkerManager::AddMarker), 8, "IJovMarkerManager::AddMarker"},
      {SlotOf(&IJovMarkerManager::GetMarkerCount), 10, "IJovMarkerManager::GetMarkerCount"},
      {SlotOf(&IJovMarkerManager::GetMarker), 11, "IJovMarkerManager::GetMarker"},
      {SlotOf(&IJovMarkerManager::MakeStillFilePath), 17, "IJovMarkerManager::MakeStillFilePath"},
      {SlotOf(&IJovStillViewer::Run), 3, "IJovStillViewer::Run"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;
}

}  // namespace
