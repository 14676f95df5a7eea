#pragma once
// PNG pictures from a deliverable's Qt resources (":/<module>/png/<id>.png"),
// as 32-bit images in memory of their own. UI thread or any thread: the
// resources are read-only.

#include <QImage>
#include <memory>

#include "platform/com/Result.h"

// The player core's resources, which a null module names.
inline constexpr wchar_t kPlayerCoreResources[] = L"JovFilePlayer";

// Puts the picture as stored into bitmap: ARGB with straight alpha. E_FAIL
// and an empty bitmap when the resource is missing or does not decode.
[[nodiscard]] HRESULT LoadPngResourceAsBitmap(const wchar_t* module, UINT id, std::shared_ptr<QImage>& bitmap);

// Puts the picture into image, ready to be copied onto a window: colours of
// pixels that are not opaque are scaled by their alpha ((value x alpha +
// 128) >> 8) and the image is marked premultiplied. E_FAIL and an empty
// image when the resource is missing or does not decode.
[[nodiscard]] HRESULT LoadPngResourceAsImage(const wchar_t* module, UINT id, std::shared_ptr<QImage>& image);
