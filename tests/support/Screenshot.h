#pragma once
// Saves what a widget shows as <build>/screenshots/<test>.png, named after
// the running test, for a person to look at. Tests assert on widget state,
// not on these pixels.

#include <filesystem>

class QWidget;

std::filesystem::path SaveScreenshot(QWidget& widget);
