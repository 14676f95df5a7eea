#pragma once
// Reading decoded pictures back in the decoder tests: frames made for a
// decoder, their planes without row padding, a reader's picture in two
// layouts, their presentation time, and the pictures of a raw file that
// ffmpeg wrote, to compare them with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

using Bytes = std::vector<std::uint8_t>;

// A system-memory frame in the decoder's current video format.
platform::ComPtr<IRovaVideoFrame> MakeFrame(IMCLLVideoDecoder* decoder);
// A system-memory frame in the open reader's video format.
platform::ComPtr<IRovaVideoFrame> MakeFrame(IRovaFileReader* reader);

// The frame's planes, rows packed without their padding; a plane's width
// counts samples of bytesPerSample bytes. Empty when a plane is out of reach.
Bytes PackedPlanes(IRovaVideoFrame* frame, INT bytesPerSample = 1);

// Reads picture frame of an open reader (width by height, 4:2:0) as I420 and
// then as NV12 and expects the same samples in both layouts: a reader that
// keeps decoded pictures must not hand one out in the FourCC it was
// decoded for when another is asked for.
void ExpectI420AndNv12Agree(IRovaFileReader* reader, INT frame, std::size_t width, std::size_t height);

// The time stored with the picture under ROVA_USERDATA_PRESENTATION_TIME, or -1.
INT64 PictureTime(IRovaVideoFrame* frame);

// The pictures of a raw video file, each pictureBytes long; a short tail is
// dropped, and a file that cannot be read gives none.
std::vector<Bytes> RawPictures(const std::string& path, std::size_t pictureBytes);
