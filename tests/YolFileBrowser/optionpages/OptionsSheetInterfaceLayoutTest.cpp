// The slot of every method of the page interfaces the options sheet asks of
// plug-ins. Plug-ins built apart from the browser implement these slots by
// number, so a method that moves breaks them although every caller still
// compiles.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "YolExporterPropPage.h"
#include "YolPluginPropPage.h"
#include "support/InterfaceLayout.h"

namespace {

#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

TEST(OptionsSheetInterfaceLayout, EveryMethodSitsInItsSlot) {
  using P = IYolPluginPropPage;
  using E = IYolExporterPropPage;
  using Icon = IYolExporterPropPageIcon;
  using R = IYolExporterPropPageRelease;
  const std::vector<InterfaceSlots> interfaces = {
      {"IYolPluginPropPage",
       {SLOT(P, QueryInterface), SLOT(P, AddRef), SLOT(P, Release), SLOT(P, GetPageCount), SLOT(P, CreatePage),
        SLOT(P, DestroyPage), SLOT(P, GetIcon), SLOT(P, ReleaseIcon)}},
      {"IYolExporterPropPage", {SLOT(E, QueryInterface), SLOT(E, AddRef), SLOT(E, Release), SLOT(E, CreatePropPage)}},
      {"IYolExporterPropPageIcon",
       {SLOT(Icon, QueryInterface), SLOT(Icon, AddRef), SLOT(Icon, Release), SLOT(Icon, GetPropPageIcon)}},
      {"IYolExporterPropPageRelease",
       {SLOT(R, QueryInterface), SLOT(R, AddRef), SLOT(R, Release), SLOT(R, ReleasePropPage)}},
  };
  ExpectSlotsInOrder(interfaces);
}

// The page record crosses the plug-in boundary by layout and comes back
// unchanged.
TEST(OptionsSheetInterfaceLayout, TheExporterPageRecordHoldsThePageThenTheContext) {
  EXPECT_EQ(offsetof(YOL_EXPORTER_PROP_PAGE, page), 0u);
  EXPECT_EQ(offsetof(YOL_EXPORTER_PROP_PAGE, context), sizeof(void*));
  EXPECT_EQ(sizeof(YOL_EXPORTER_PROP_PAGE), 2 * sizeof(void*));
}

}  // namespace
