#pragma once
// Whether a transport stream ends part-way into one of its packets, as a
// recording cut off while it was written does. Its streams' last PES
// packets then hold only part of what they began.

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::codecsdk {

[[nodiscard]] bool EndsInsideTransportPacket(AVFormatContext& format);

}  // namespace platform::codecsdk
