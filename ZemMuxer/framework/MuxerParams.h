#pragma once
// A multiplexer's parameters: the output kind, the tracks with their
// descriptions and buffer sizes, and the byte sink. A copy made by CopyFrom
// owns its track array and descriptions; the caller's record owns nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "ZemMuxer/framework/MediaReceiver.h"
#include "ZemMuxer/framework/StreamInfo.h"

namespace UMC {

class DataWriter;

enum TrackType : std::int32_t {
  AUDIO_TRACK = 1,
  VIDEO_TRACK = 2,
  DATA_TRACK = 4,
};

enum SystemStreamType : std::int32_t {
  MPEG2_PROGRAMM_STREAM = 0x1280,
  MPEG2_TRANSPORT_STREAM = 0x12C0,
  MP4_ATOM_STREAM = 0x1400,
};

struct TrackParams {
  std::int32_t type = 0;
  // The one that matches the type; not owned by the caller's record.
  sVideoStreamInfo* videoInfo = nullptr;
  sAudioStreamInfo* audioInfo = nullptr;
  MediaBufferParams bufferParams;
};

class MuxerParams : public MediaReceiverParams {
 public:
  static const char* ClassName() { return "MuxerParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MediaReceiverParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MediaReceiverParams::IsKindOf(name);
  }

  MuxerParams() = default;
  MuxerParams(const MuxerParams&) = delete;
  MuxerParams& operator=(const MuxerParams&) = delete;
  ~MuxerParams() override = default;

  // Becomes a copy of source that owns its tracks and descriptions.
  Status CopyFrom(const MuxerParams& source);
  // Drops the copies this object owns.
  void Release();

  std::int32_t systemType = 0;
  std::uint32_t flags = 0;
  std::int32_t trackCount = 0;
  TrackParams* tracks = nullptr;
  DataWriter* dataWriter = nullptr;  // not owned

 private:
  std::vector<TrackParams> ownTracks_;
  std::vector<std::unique_ptr<sVideoStreamInfo>> ownVideo_;
  std::vector<std::unique_ptr<sAudioStreamInfo>> ownAudio_;
};

class MPEG2MuxerParams : public MuxerParams {
 public:
  static const char* ClassName() { return "MPEG2MuxerParams"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MuxerParams::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MuxerParams::IsKindOf(name);
  }

  // Frame-type flags at which a program-stream payload is cut; 0 never.
  std::uint8_t alignmentMask = 0;
  double systemClockDelay = 0.3;  // seconds
  std::uint16_t packSize = 2048;
  std::uint16_t programNumber = 1;
  std::uint16_t pmtPid = 16;
  std::uint16_t transportStreamId = 0;
};

}  // namespace UMC
