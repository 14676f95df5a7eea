#pragma once
// The threads a video decoder decodes on.

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::codecsdk {

// The threads each decoder decodes with: one per core, at most eight.
// More pictures in flight make every seek wait longer for the first one
// without making sequential decoding faster, and the player runs up to
// four decoders at once.
int DecodeThreadCount();

// avcodec_open2 of a decoder that decodes on DecodeThreadCount() threads,
// which run at a lower priority than the caller: four players' decoders
// keep every core busy while they read ahead, and a thread woken to draw a
// picture, present it or play sound must not wait behind them for a turn.
// The caller's own priority is unchanged. Answers avcodec_open2's result.
int OpenWithDecodeThreads(AVCodecContext* context, const AVCodec* codec);

}  // namespace platform::codecsdk
