#pragma once
// One audio stream of an MP4/QuickTime file as the MP4 demuxer reads it:
// the shared decoding state plus the stream it comes from and its own
// stream parser, which seeks by seconds. One thread at a time; the decoder
// pulls samples only while a read here waits for it.

#include <cstdint>
#include <memory>

#include "RovaReader/audiodecoders/DemuxedAudioStream.h"
#include "platform/codecsdk/Mp4Demux.h"
#include "platform/codecsdk/Mp4StreamParser.h"

struct Mp4AudioTrack final : DemuxedAudioStream {
  platform::codecsdk::Mp4StreamFormat format{};
  std::int32_t streamIndex = -1;
  std::unique_ptr<platform::codecsdk::Mp4StreamParser> parser;

  INT ReadSample(McSampleRecord* record) override;

 protected:
  HRESULT SeekAndRead(INT64 streamPosition, UINT frames, BYTE* destination, INT* got, const CRovaLog& log) override;
};
