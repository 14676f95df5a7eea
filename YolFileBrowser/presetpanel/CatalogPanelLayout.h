#pragma once
// Where the preset panel's accordion puts its sections: the headers, the
// trees and the search area below them, in whole pixels. Only vertical
// places and heights; left edges and widths stay as the controls have them.

struct CatalogPanelLayoutInput {
  // The panel has a plug-in section (three sections rather than two).
  bool withPlugins = false;
  bool pluginTreeActive = false;
  bool searchExpanded = false;
  int clientHeight = 0;
  // The height of the preset header, which all headers share.
  int headerHeight = 0;
  // The vertical DPI scale.
  float scale = 1.0f;
};

struct CatalogPanelPlaces {
  // -1 where the panel has no plug-in header.
  int pluginHeaderTop = -1;
  int presetHeaderTop = 0;
  // The shown tree: the plug-in tree when it is active, else the preset tree.
  bool pluginTreeShown = false;
  int treeTop = 0;
  int treeHeight = 0;
  int searchHeaderTop = 0;
  int searchAreaTop = 0;
  // Collapsed, the condition list fills the search area; expanded, the finder.
  bool finderShown = false;
  int searchAreaHeight = 0;
};

CatalogPanelPlaces LayoutCatalogPanel(const CatalogPanelLayoutInput& input);
