#pragma once
// Writes a decoded picture into a caller's frame: the frame takes the
// stream's format, gets storage for the output FourCC, and the decoder
// copies into the planes the frame itself lays out (a system-memory
// buffer, or a Direct3D 11 texture mapped for writing, whose planes start
// below the texture's rows).

#include <functional>

#include "RovaVideoFrame.h"
#include "platform/codecsdk/VideoDecoder.h"

// Copies the picture into the described planes; 0 on success.
using PictureCopy = std::function<std::uint32_t(platform::codecsdk::McFrameDescriptor&)>;
// The same, or lends the picture to the frame the loan describes instead
// (filling its pixels, hold and release). The loan is null where the frame
// takes none: another FourCC than NV12, or a texture.
using PictureLendOrCopy =
    std::function<std::uint32_t(platform::codecsdk::McFrameDescriptor&, platform::codecsdk::McPictureLoan* loan)>;

// S_OK written; S_FALSE for a frame of another memory kind (only its format
// was updated); E_FAIL when the frame lacks its interface, its planes cannot
// be laid out or the copy fails; the frame's own failure from allocating.
[[nodiscard]] HRESULT DeliverPicture(IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination,
                                     const PictureCopy& copy);
// The same with a picture the frame may take lent.
[[nodiscard]] HRESULT DeliverPicture(IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination,
                                     const PictureLendOrCopy& deliver);
