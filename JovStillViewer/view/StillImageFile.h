#pragma once
// Reading a still for the view and writing a clipped part of it. Reading
// refuses what is not a regular file and any picture whose decoded pixels
// and their 32-bit copy together would pass the allocation limit, before
// the pixels are decoded. Writing
// encodes in memory, then stores the bytes through a temporary file in the
// target's folder that takes the target's name only when complete; the file
// is created with the user's umask and never writable by others, and an
// existing file is never replaced.

#include <QImage>
#include <QString>
#include <string>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

// Pictures whose decoding and conversion take more than this many MiB are
// refused.
constexpr int kStillAllocationLimitMiB = 1024;

// S_OK with the picture's size; E_FAIL with the reason in why (which never
// holds the path) when it is no regular file, has no readable size or would
// pass the allocation limit.
[[nodiscard]] HRESULT ProbeStillImage(const std::wstring& path, QSize& size, QString& why);

// S_OK with the picture in 32-bit form; E_FAIL with the reason in why. A
// scaledSize smaller than the picture asks a JPEG for a picture of about that
// size, which its DCT scaling decodes at a fraction of the cost; other
// formats, which would decode whole and scale after, and an empty
// scaledSize give the whole picture.
[[nodiscard]] HRESULT ReadStillImage(const std::wstring& path, QImage& image, QString& why, QSize scaledSize = {});

// The image format a still file type is written in ("BMP", "TIFF", "PNG",
// "JPEG"); file types 7 and 8 and every unknown one are JPEG.
const char* StillWriteFormat(INT stillFileType);
constexpr int kStillJpegQuality = 85;

// S_OK; E_FAIL with the reason in why when the picture cannot be encoded or
// stored, leaving no file behind.
[[nodiscard]] HRESULT WriteStillImage(const QImage& image, INT stillFileType, const std::wstring& path, QString& why);
