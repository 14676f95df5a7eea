#pragma once
// Decoding a picture file the user handed the still list (dropped, pasted,
// copied): regular files only, with an allocation limit, so a device, a
// FIFO or a picture that claims a huge size never ties up the UI thread.
//
// Threads: any thread.

#include <QImage>
#include <string>

// No picture is decoded that would need more memory than this.
inline constexpr int kStillPictureAllocationLimitMiB = 256;

// The decoded picture; a null image for anything else.
QImage ReadStillPicture(const std::wstring& path);
