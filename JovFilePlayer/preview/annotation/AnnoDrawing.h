#pragma once
// How annotation shapes reach the line tool: normalised points to pixel
// positions, thick polylines with a darker rim, soft-edged fills. Colours
// are 0xAABBGGRR.

#include <vector>

#include "JovFilePlayer/preview/annotation/AnnoTypes.h"
#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"

using AnnoPixels = std::vector<D3DXVECTOR2>;

// The points from first to last (separators included as they are) at
// (x * height - offset.left, y * height - offset.top).
AnnoPixels ToLayerPixels(const AnnoPoint* first, const AnnoPoint* last, float height, const RECT& layerOffset);

// Nothing for fewer than 2 points. Above width 1, eight copies of width
// w - 1 shifted around by 1 pixel (2 from width 6), then the line itself.
void DrawThickPolyline(ID3dLineTool* tool, const AnnoPixels& points, DWORD colour, int width, BOOL dashed);
// Nothing for fewer than 2 points. Eight copies shifted around by 2 pixels
// at half the alpha, then the polygon itself at alpha: written without
// blending, they leave a soft 2-pixel border.
void FillSoftPolygon(ID3dLineTool* tool, const AnnoPixels& points, DWORD colour, int alpha);

// The eight shifts around a point, clockwise from the top left.
inline constexpr int kAnnoRimShifts[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
