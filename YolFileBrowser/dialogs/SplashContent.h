#pragma once
// What the splash window and the About box show: the product picture (and
// its 200 % variant), the version row and the legal row, and how they draw.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <string>

#include "YolProductSetting.h"
#include "common/ui/SplashLayout.h"

struct SplashContent {
  QImage picture;
  // Null when the product has no picture for 200 % screens.
  QImage picture200;
  std::wstring versionText;
  std::wstring legalText;
  int textLayout = 1;
};

// Pictures from the program folder, falling back to the browser's own; the
// version and legal texts are fixed when the browser is built.
SplashContent LoadSplashContent(IYolProductBrowserSetting* product);

// The layout for a window at that scale, with the rows measured in font.
SplashLayout LayOutSplash(const SplashContent& content, const QFont& font, float scaleX, float scaleY,
                          QSize button = {});

// Dark grey, the picture, then the rows in white.
void PaintSplash(QPainter& painter, const SplashContent& content, const SplashLayout& layout, const QFont& font,
                 QSize client);
