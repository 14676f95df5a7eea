#pragma once
// The box values of a media track that follow from its stream description:
// the track header's shown size and the sample entry's kind and fields.

#include <cstdint>

#include "ZemMuxer/framework/StreamInfo.h"
#include "ZemMuxer/mp4/Mp4Boxes.h"

namespace UMC {

// avc1 for H.264 (stream type 384), mp4v for any other video. The size
// shown is the display size when the description gives one (a 1920x1080
// picture is coded as 1920x1088), else the coded size; the track header's
// width takes the pixel aspect.
void DescribeVideoTrack(const sVideoStreamInfo& description, MP4TrackBoxes& track);
void DescribeAudioTrack(const sAudioStreamInfo& description, MP4TrackBoxes& track);

}  // namespace UMC
