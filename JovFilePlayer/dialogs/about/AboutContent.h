#pragma once
// What the player's About box shows: the product's splash picture (and its
// double-resolution variant) from the program folder, and the version and
// legal lines of the build, the same as the browser's.

#include <QImage>
#include <string>

#include "JovProductPlayerSetting.h"

struct AboutContent {
  QImage picture;
  // Null when the product has none or it does not load.
  QImage picture200;
  std::wstring versionText;
  std::wstring legalText;
};

// The picture falls back to one of the player's own when the product's file
// is missing or does not load.
AboutContent LoadAboutContent(IJovProductPlayerSetting* product);
