#pragma once
// The presentation time a decoder stamps on a picture it hands out, kept in
// the picture's user data in 27 MHz ticks, read back and written by the
// demuxers that answer by time. One thread at a time per frame.

#include "RovaVideoFrame.h"

// The picture's time stamp; a failure when the picture carries none.
[[nodiscard]] HRESULT PictureTimeOf(IRovaVideoFrame* frame, INT64* time);
// Stamps time on the picture, as a decoder does.
[[nodiscard]] HRESULT StampPictureTime(IRovaVideoFrame* frame, INT64 time);
