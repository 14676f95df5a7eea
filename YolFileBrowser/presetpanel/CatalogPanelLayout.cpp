/*
 * Stacks the sections from the top down, adding up gaps, header heights and one tree height. The
 * height that the fixed parts leave over, fill, goes to the tree while the search is collapsed and
 * to the search area while it is expanded. The gaps subtracted in fill match those added on the
 * way down, so a gap changed in one place must change in both.
 */
#include "YolFileBrowser/presetpanel/CatalogPanelLayout.h"

namespace {

class Scaled {
 public:
  explicit Scaled(float scale) : scale_(scale) {}
  int operator()(int length) const { return static_cast<int>(static_cast<float>(length) * scale_); }

 private:
  float scale_;
};

CatalogPanelPlaces LayoutTwoSections(const CatalogPanelLayoutInput& in, const Scaled& s) {
  const int h = in.headerHeight;
  // At scale 1, client height 600 and headers of 24, fill is 600 - 16 - 12 - 48 - 80 = 444.
  // Collapsed, the search area then runs from 512 to 592, 8 above the bottom.
  const int fill = in.clientHeight - s(16) - s(12) - 2 * h - s(80);
  CatalogPanelPlaces places;
  places.presetHeaderTop = s(8);
  places.treeTop = h + s(4) + s(8);
  places.treeHeight = in.searchExpanded ? s(80) : fill;
  places.searchHeaderTop = places.treeTop + places.treeHeight + s(4);
  places.searchAreaTop = places.searchHeaderTop + h + s(4);
  places.finderShown = in.searchExpanded;
  places.searchAreaHeight = in.searchExpanded ? fill : s(80);
  return places;
}

CatalogPanelPlaces LayoutThreeSections(const CatalogPanelLayoutInput& in, const Scaled& s) {
  const int h = in.headerHeight;
  // Expanded, this reserves the third header as well: with headers of 24 it is 112, which leaves
  // 112 - 28 = 84 for the tree.
  const int expandedSearch = in.searchExpanded ? h + s(80) + s(8) : s(80);
  const int fill = in.clientHeight - s(16) - s(12) - 2 * h - expandedSearch;
  const int treeHeight = (in.searchExpanded ? expandedSearch : fill) - (h + s(4));
  CatalogPanelPlaces places;
  places.pluginHeaderTop = s(8);
  places.pluginTreeShown = in.pluginTreeActive;
  places.treeHeight = treeHeight;
  const int belowPluginHeader = places.pluginHeaderTop + h + s(4);
  if (in.pluginTreeActive) {
    places.treeTop = belowPluginHeader;
    places.presetHeaderTop = places.treeTop + treeHeight + s(4);
    places.searchHeaderTop = places.presetHeaderTop + h + s(4);
  } else {
    places.presetHeaderTop = belowPluginHeader;
    places.treeTop = places.presetHeaderTop + h + s(4);
    places.searchHeaderTop = places.treeTop + treeHeight + s(4);
  }
  places.searchAreaTop = places.searchHeaderTop + h + s(4);
  places.finderShown = in.searchExpanded;
  places.searchAreaHeight = in.searchExpanded ? fill : s(80);
  return places;
}

}  // namespace

CatalogPanelPlaces LayoutCatalogPanel(const CatalogPanelLayoutInput& input) {
  const Scaled s(input.scale);
  return input.withPlugins ? LayoutThreeSections(input, s) : LayoutTwoSections(input, s);
}
