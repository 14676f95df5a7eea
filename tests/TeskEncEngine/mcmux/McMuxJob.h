#pragma once
// A job driven straight through a multiplexer: the libavcodec test back end
// and an engine audio encoder push into it; the video units are kept as the
// back end made them, for the checksums of what the file holds.

#include <string>

#include "TeskMultiplexer.h"
#include "platform/com/ComPtr.h"

struct McMuxJobAudio {
  TeskCodecType codec = TeskCodec_Aac;  // AAC or MPEG audio; TeskCodec_UnknownVideo for none
  INT channels = 2;
};

struct McMuxJobResult {
  std::string videoBytes;  // the back end's units, one after the other
  HRESULT pushes = S_OK;   // the first failed push, S_OK when none failed
};

// Progressive 4:3 NV12 at 25 per second.
platform::ComPtr<IRovaVideoInfo> McMuxNv12(UINT width, UINT height);

// Opens multiplexer on the back end of videoCodec (none for
// TeskCodec_UnknownVideo) and the audio encoder, pushes frames pictures of
// 320×240 at 25 per second and as much audio, flushes both encoders. The
// multiplexer is left open.
McMuxJobResult RunMcMuxJob(ITeskMultiplexer* multiplexer, TeskCodecType videoCodec, const McMuxJobAudio& audio,
                           int frames);
