#pragma once
// One audio stream of an MP4/QuickTime file as the MP4 demuxer reads it:
// its own stream parser and decoder, where it starts against the video, how
// long it runs, and where its decoder stands, so that a read that continues
// the last one decodes on and any other read seeks. One thread at a time;
// the decoder pulls samples only while a read here waits for it.

#include <memory>

#include "RovaReader/MCLLAudioDecoder.h"
#include "common/RovaLog.h"
#include "platform/codecsdk/Mp4Demux.h"
#include "platform/codecsdk/Mp4StreamParser.h"
#include "platform/com/ComPtr.h"

struct Mp4AudioTrack {
  platform::codecsdk::Mp4StreamFormat format{};
  std::int32_t streamIndex = -1;
  std::unique_ptr<platform::codecsdk::Mp4StreamParser> parser;
  platform::ComPtr<IMCLLAudioDecoder> decoder;
  platform::ComPtr<IRovaAudioInfo> info;
  INT blockAlign = 0;
  INT samplesPerSec = 0;
  // Presentation time of the first sample, 27 MHz ticks.
  INT64 startTime = 0;
  // Frames by which the stream starts before (positive) or after (negative)
  // the video.
  INT64 startOffset = 0;
  // Frames from the video's start to the stream's end; -1 unknown.
  INT64 length = -1;
  // The stream position the decoder stands at; -1 makes the next read seek.
  INT64 nextPosition = -1;
  bool endSent = false;

  // Reads count frames at position (counted from the video's start) into
  // scratch, which holds count frames of this stream. Frames before the
  // stream starts stay silent; a frame the decoder could not give stays as
  // it was. Returns the frames written into scratch (silent ones included)
  // and sets reported to the count the stream reports.
  UINT Read(INT64 position, UINT count, BYTE* scratch, UINT* reported, const CRovaLog& log);

  // The next compressed sample for the decoder, then one empty sample that
  // tells it the stream has ended.
  INT ReadSample(McSampleRecord* record);

 private:
  HRESULT SeekAndRead(INT64 streamPosition, UINT frames, BYTE* destination, INT* got, const CRovaLog& log);
};
