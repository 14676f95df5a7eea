#pragma once
// The annotation burnt into video: the visible layers (the veil first, when
// the highlight is on, then the strokes) composed with Porter-Duff "over"
// onto a "BGR4" frame, or onto a transparent "BGRA" frame, and written as a
// PNG picture for the movie exporter. The overlay window forwards its
// compositing operations here with the layers it shows.

#include <span>

#include "JovFilePlayer/preview/annotation/CAnnotationLayer.h"
#include "JovLogWriter.h"
#include "RovaTimeLineFilePlayer.h"

// The layers over a copy of source, which must be "BGR4"; the result's
// alpha is 255. E_FAIL without layers or for another format; any layer's
// failure is returned and no frame is made. source is never written.
[[nodiscard]] HRESULT CompositeOntoFrame(std::span<CAnnotationLayer* const> layers, IRovaVideoFrame* source,
                                         IRovaVideoFrame** frame);

// The layers over a transparent "BGRA" frame of videoFormat's size.
[[nodiscard]] HRESULT RenderAnnotationFrame(std::span<CAnnotationLayer* const> layers, IRovaVideoInfo* videoFormat,
                                            IRovaVideoFrame** frame);

// Writes the layers, at the player's output size, as a PNG file at path,
// making its folder first. Every failure is returned, and a failed write
// leaves no file under path.
[[nodiscard]] HRESULT ExportAnnotationImage(IJovLogWriter* logWriter, IRovaTimeLineFilePlayer* player,
                                            std::span<CAnnotationLayer* const> layers, const wchar_t* path);
