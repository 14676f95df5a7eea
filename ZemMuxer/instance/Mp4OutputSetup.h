#pragma once
// The MP4 writer's parameters a muxer instance derives from its option
// flags and its first video and audio streams: writer options, track
// descriptions and buffers, the split size, the expected frame count and
// the time scale.

#include <cstdint>
#include <optional>

#include "ZemMuxer.h"
#include "ZemMuxer/framework/StreamInfo.h"

// Option flags of the records into the MP4 writer's extra option flags.
std::uint32_t Mp4WriterOptions(std::uint32_t flags);

UMC::sVideoStreamInfo Mp4VideoTrack(const tagZemVideoStreamInfo& video);
UMC::sAudioStreamInfo Mp4AudioTrack(const tagZemAudioStreamInfo& audio);
// Bytes per frame of the video track's buffer: at least 2000000.
std::uint64_t Mp4VideoBufferBytes(const tagZemVideoStreamInfo& video);

std::uint32_t Mp4SplitSizeKiB(std::uint32_t given, bool hasVideo, std::uint32_t writerOptions);

std::uint32_t Mp4ExpectedFrames(std::uint32_t splitSizeKiB, std::uint32_t flags, const tagZemVideoStreamInfo* video,
                                const tagZemAudioStreamInfo* audio);

// The time scale fitted to the bit rates, starting from scale.
std::uint32_t Mp4TimeScale(std::uint32_t scale, const tagZemVideoStreamInfo* video, const tagZemAudioStreamInfo* audio);
