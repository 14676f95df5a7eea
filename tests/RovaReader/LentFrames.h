#pragma once
// What the tests of frames lent a decoder's picture share: ffmpeg's picture
// as NV12, a frame's pixels read without write access, whether the frame
// holds the decoder's memory, and every way a caller writes into a frame.

#include <vector>

#include "DecodedPictures.h"
#include "RovaVideoFrame.h"

// ffmpeg's I420 picture as NV12: the same luma, the chroma interleaved.
Bytes AsNv12(const Bytes& i420, int width, int height);

// The frame's NV12 planes, rows packed, read without any write access: a
// frame that shares its decoder's picture keeps sharing it.
Bytes ReadNv12(IRovaVideoFrame* frame);

bool SharesDecoderMemory(IRovaVideoFrame* frame);

// A way into a frame's pixels that lets the caller write, and a write
// through it over the whole buffer.
struct FrameWriter {
  const char* name;
  void (*write)(IRovaVideoFrame* frame);
};

const std::vector<FrameWriter>& FrameWriters();
