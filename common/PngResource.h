#pragma once
// PNG pictures from a deliverable's Qt resources (":/<module>/png/<id>.png"),
// as 32-bit images with premultiplied alpha. UI thread or any thread: the
// resources are read-only.

#include <QImage>
#include <memory>

#include "platform/com/Result.h"

// The player core's resources, which a null module names.
inline constexpr wchar_t kPlayerCoreResources[] = L"JovFilePlayer";

// Puts the picture into image; E_FAIL and an empty image when the resource
// is missing or does not decode. Colours of pixels that are not opaque are
// scaled by their alpha ((value x alpha + 128) >> 8).
HRESULT LoadPngResourceAsImage(const wchar_t* module, UINT id, std::shared_ptr<QImage>& image);
