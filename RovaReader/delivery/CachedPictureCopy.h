#pragma once
// Copies a picture kept in a system-memory frame into planes a caller laid
// out, row by row. Each row copies the shorter of the two strides, so a
// destination whose pitch is narrower than the cached frame's stride is
// never written past its rows. One thread at a time per frame.

#include <cstdint>

#include "RovaVideoFrame.h"
#include "platform/codecsdk/VideoDecoder.h"

// 0 on success; 1 when the cached frame's planes cannot be read or the
// destination lacks one of them.
std::uint32_t CopyCachedPictureRows(IRovaVideoFrame* cached, platform::codecsdk::McFrameDescriptor& destination);
