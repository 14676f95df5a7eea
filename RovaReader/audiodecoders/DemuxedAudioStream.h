#pragma once
// What every audio stream of a low-level demuxer shares: its decoder,
// where it starts against the video, how long it runs, and where its
// decoder stands, so that a read continuing the last one decodes on and any
// other read seeks. The container's parser and its seek belong to each
// demuxer's own stream record. One thread at a time; the decoder pulls
// packets only while a read here waits for it.

#include "RovaReader/contract/MCLLAudioDecoder.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"

struct DemuxedAudioStream {
  virtual ~DemuxedAudioStream() = default;

  platform::ComPtr<IMCLLAudioDecoder> decoder;
  platform::ComPtr<IRovaAudioInfo> info;
  INT blockAlign = 0;
  INT samplesPerSec = 0;
  // The time stamp from which the stream can be read, 27 MHz ticks.
  INT64 startTime = 0;
  // Frames by which the stream starts before (positive) or after (negative)
  // the video.
  INT64 startOffset = 0;
  // Frames from the video's start to the stream's end; -1 until computed.
  INT64 length = -1;
  // The stream position the decoder stands at; -1 makes the next read seek.
  INT64 nextPosition = -1;
  bool endSent = false;

  // Reads count frames at position (counted from the video's start) into
  // scratch, which holds count frames of this stream. Frames before the
  // stream starts, and frames the decoder could not give, stay silent.
  // Returns the frames written (silent ones included) and sets reported to
  // the count the stream reports.
  UINT Read(INT64 position, UINT count, BYTE* scratch, UINT* reported, const CRovaLog& log);

  // The next compressed packet for the decoder, then one empty packet that
  // tells it the stream has ended.
  virtual INT ReadSample(McSampleRecord* record) = 0;

 protected:
  // Flushes the decoder, moves the parser to where decoding must start for
  // streamPosition and decodes frames from there into destination.
  [[nodiscard]] virtual HRESULT SeekAndRead(INT64 streamPosition, UINT frames, BYTE* destination, INT* got,
                                            const CRovaLog& log) = 0;
};
