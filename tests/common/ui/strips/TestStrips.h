#pragma once
// Picture strips for the tests of the picture controls, written at build
// time and served from the Qt resources as ":/PlayerTestStrips/png/<id>.png".

#include <QColor>
#include <QSize>

inline constexpr wchar_t kTestStripModule[] = L"PlayerTestStrips";

// Four opaque states side by side, each one flat colour.
inline constexpr unsigned kFlatStateStrip = 1;
inline constexpr QSize kFlatStateStripSize{192, 48};
// A narrow arrow strip in four flat colours of its own.
inline constexpr unsigned kFlatArrowStrip = 2;
inline constexpr QSize kFlatArrowStripSize{64, 48};
// One row of pixels with translucent and transparent colours.
inline constexpr unsigned kTranslucentPixels = 3;

// The colour of a state (0 normal, 1 pressed, 2 hover, 3 disabled).
QColor FlatStateColour(int state);
QColor FlatArrowColour(int state);

// The pixels of kTranslucentPixels from the left, with straight alpha.
inline constexpr QRgb kTranslucentRow[] = {
    qRgba(255, 255, 255, 128),
    qRgba(10, 20, 30, 255),
    qRgba(200, 100, 50, 0),
    qRgba(255, 0, 0, 64),
};
