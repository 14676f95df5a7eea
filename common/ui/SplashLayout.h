#pragma once
// Where the browser's splash window and the About boxes of the browser and
// the player put their picture, their two text rows and the About box's OK
// button, for a screen's scale. Rows with no text take no room.

#include <QRect>
#include <QSize>

struct SplashLayoutInput {
  QSize picture;
  // Empty when there is no picture for 200 % screens.
  QSize picture200;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  int lineHeight = 0;
  // 1: rows below the picture; any other value: rows over its bottom.
  int textLayout = 1;
  bool hasVersion = true;
  bool hasLegal = true;
  // The About box's OK button; empty for the splash.
  QSize button;
};

struct SplashLayout {
  bool use200 = false;
  QSize pictureArea;
  // Empty for a row left out.
  QRect versionRow;
  QRect legalRow;
  QPoint buttonTopLeft;
  QSize client;
};

SplashLayout ComputeSplashLayout(const SplashLayoutInput& input);
