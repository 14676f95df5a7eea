#pragma once
// Turns what a demuxer or decoder reports about a video stream into format
// records: the records of a stream from the codec SDK's description, a
// decimal frame rate snapped to the broadcast or film rate it stands for, a
// display aspect ratio from the sample-aspect indicator of H.264 and HEVC,
// and the uncompressed FourCC of a chroma format and bit depth. Stateless;
// any thread.

#include "RovaLogger.h"
#include "RovaVideoInfo.h"
#include "platform/codecsdk/records/VideoFormat.h"

// The rate of a stream whose own rate is unknown and whose container gives
// none either.
constexpr UINT64 kFallbackFrameRate = RovaMakePair(30000, 1001);

// Builds the video info (NV12, 8-bit 4:2:0 until the first picture says
// otherwise) and the stream info of a stream. containerFrameRate (a packed
// pair, 0 when unknown) stands in when the format gives no time per frame.
// On failure the outputs are not written.
HRESULT CreateVideoInfoFromMCFormat(IRovaLogger* logger, const platform::codecsdk::McVideoFormat* format,
                                    IRovaVideoInfo** videoInfo, INT formatCode, IRovaVideoStreamInfo** streamInfo,
                                    UINT64 containerFrameRate = 0);

// The packed rational rate (numerator low) of a decimal rate.
UINT64 AdjustDecimalFrameRate(IRovaLogger* logger, double rate);

struct RovaRatio {
  INT x;
  INT y;
};

// 0 and the display aspect ratio written to ratio when the indicator and the
// frame size give one; 1 and ratio untouched otherwise. The sar values count
// only for indicator 255.
int AspectRatioFromIndicator(INT indicator, INT width, INT height, RovaRatio* ratio, INT sarWidth, INT sarHeight);

// The FourCC of uncompressed pictures of a chroma format (1 4:2:0, 2 4:2:2,
// 3 4:4:4) and bit depth.
UINT ChooseNativeFourCC(INT chromaFormat, INT bitDepth);
