#pragma once
// One audio stream of an MPEG-2 program or transport stream as the MPEG-2
// demuxer reads it: the shared decoding state plus the program and stream
// it comes from and its own parser, which seeks by time stamp. One thread
// at a time; the decoder pulls packets only while a read here waits for it.

#include <memory>

#include "RovaReader/audiodecoders/DemuxedAudioStream.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"

struct Mpeg2AudioStream final : DemuxedAudioStream {
  platform::codecsdk::Mpeg2StreamFormat format{};
  INT program = -1;
  INT stream = -1;
  std::unique_ptr<platform::codecsdk::Mpeg2StreamParser> parser;

  INT ReadSample(McSampleRecord* record) override;

 protected:
  HRESULT SeekAndRead(INT64 streamPosition, UINT frames, BYTE* destination, INT* got, const CRovaLog& log) override;
};
