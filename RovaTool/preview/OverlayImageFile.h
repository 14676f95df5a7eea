#pragma once
// Loads an overlay image named in a frame's overlay record. The name comes
// with the media's in/out data, so only a local regular file is opened
// (never a folder, FIFO or device, which could block or never end), and the
// decoded picture is held to an allocation limit.

#include <QImage>
#include <optional>
#include <string>

// The decoded picture; none when the file is not a regular file, cannot be
// read or decoded, or is larger than the limit.
std::optional<QImage> LoadOverlayImage(const std::wstring& path);
