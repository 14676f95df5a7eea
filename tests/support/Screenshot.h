#pragma once
// Saves what a widget shows as <build>/screenshots/<test>.png, named after
// the running test (<test>.<step>.png for one of a test's several steps), for
// a person to look at. Tests assert on widget state, not on these pixels.
//
// CutControls names what a person could not read or reach in a window as it
// is laid out now: a shown control that reaches past the widget holding it,
// or a label, button, check box or tab whose text does not fit its space.
// The contents of scrolled views are left out; they scroll.

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& step = {});
std::vector<std::string> CutControls(QWidget& window);
