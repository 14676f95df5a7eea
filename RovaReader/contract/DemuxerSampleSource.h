#pragma once
// What a demuxer's decoders hold as their sample source. It points back at
// the demuxer without a reference, so that the demuxer and its decoders do
// not keep each other alive; the demuxer cuts it before it goes, after
// which every read answers that the stream has ended. One thread at a time,
// the demuxer's.

#include "RovaReader/contract/MCLLDemuxer.h"
#include "platform/com/ComObject.h"

class DemuxerSampleSource final : public platform::ComObject<IMCLLDemuxerCallback> {
 public:
  explicit DemuxerSampleSource(IMCLLDemuxerCallback* owner) : owner_(owner) {}

  INT ReadVideoSample(McSampleRecord* sample) noexcept override { return owner_ ? owner_->ReadVideoSample(sample) : 1; }
  INT ReadAudioSample(void* context, McSampleRecord* sample) noexcept override {
    return owner_ ? owner_->ReadAudioSample(context, sample) : 1;
  }
  void Detach() { owner_ = nullptr; }

 private:
  IMCLLDemuxerCallback* owner_;
};
