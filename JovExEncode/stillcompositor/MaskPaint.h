#pragma once
// The masks an overlay keyword names, drawn on a frame's 32-bit ARGB work
// image at video levels: solid black, white and grey rectangles, the mosaic,
// and the red and dark hatch of a keyword nobody knows.

#include <QBrush>
#include <QImage>
#include <QRect>
#include <string>

enum class OverlayKind {
  Still = 0,
  Black = 1,
  White = 2,
  Grey = 3,
  Mosaic = 4,
  Unknown = 5,
};

// The kind of a keyword, "<BLACK>" and its kin in any letter case.
OverlayKind MaskKindOf(const std::wstring& keyword);

// The brush of a solid or unknown mask; opacity in percent applies to the
// solid ones only (the hatch is always opaque).
QBrush MaskBrush(OverlayKind kind, int opacity);

// The mask's area on the frame: x and y of -1 become 0, a negative width or
// height the frame's.
QRect MaskArea(int x, int y, int width, int height, int frameWidth, int frameHeight);

// Blocks of a mosaic on a frame of frameHeight lines: about thirty to the
// height, at least 16 pixels.
int MosaicBlock(int frameHeight);

// Draws area of image down to blocks and back, each block one colour.
void PaintMosaic(QImage& image, const QRect& area);
