#pragma once
// The codec-SDK software video decoders the decoder tests run over the same
// streams.

#include "RovaReader/softwaredecoders/CMCLLVideoDecoders.h"

enum class Codec { Mpeg2, H264, Hevc };

// The decoder of codec for a stream of format, reading its packets from source.
HRESULT MakeDecoder(Codec codec, const platform::codecsdk::McVideoFormat& format, IMCLLDemuxerCallback* source,
                    IMCLLVideoDecoder** out);
