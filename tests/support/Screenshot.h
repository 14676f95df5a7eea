#pragma once
// Saves what a widget shows as <build>/screenshots/<test>.png, named after
// the running test (<test>.<step>.png for one of a test's several steps), for
// a person to look at. Tests assert on widget state, not on these pixels.

#include <filesystem>
#include <string>

class QWidget;

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& step = {});
