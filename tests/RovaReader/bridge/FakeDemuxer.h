#pragma once
// A demuxer that follows a script, for tests of the low-level reader: it
// answers with the script's results and records every read.

#include <functional>
#include <map>
#include <vector>

#include "RovaReader/contract/MCLLDemuxer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

struct FakeDemuxerScript {
  HRESULT openResult = S_OK;
  INT totalFrames = 100;
  bool hasVideo = true;
  // Per frame index; frames not listed succeed.
  std::map<INT, HRESULT> frameResults;
  // Audio: none when blockAlign is 0.
  INT blockAlign = 0;
  // In sample frames. It is only reported: reads past it are still filled in full.
  INT64 audioLength = 8000;
  // Keyed by the exact start position of a read: an entry at 1024 does not affect a read of 2048
  // that starts at 0.
  std::map<INT64, HRESULT> audioResults;
  // Runs inside GetVideoFrame, for tests that hold a read in progress.
  std::function<void()> insideVideoRead;
};

struct FakeDemuxerJournal {
  std::vector<INT> videoFrames;
  std::vector<INT64> audioPositions;
  int bitrateUpdates = 0;
  int closes = 0;
  UINT openedContainer = 0;
};

class FakeDemuxer : public platform::ComObject<IMCLLDemuxer> {
 public:
  // The script is taken over by value, but the journal is only pointed to, so it must outlive the
  // demuxer; Close writes to it as well.
  FakeDemuxer(FakeDemuxerScript script, FakeDemuxerJournal* journal) : script_(std::move(script)), journal_(journal) {}

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT UpdateAudioBitrate() noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetAudioSamples(INT64 position, BYTE* destination, UINT wanted, UINT* delivered, INT flags) noexcept override;
  HRESULT Activate(INT on) noexcept override;
  INT IsActive() noexcept override;

 private:
  const FakeDemuxerScript script_;
  FakeDemuxerJournal* const journal_;
  INT active_ = 0;
};

// The same with the frame- and time-addressed reads.
class FakeDemuxer2 final : public FakeDemuxer, public IMCLLDemuxer2 {
 public:
  using FakeDemuxer::FakeDemuxer;
  // Both bases bring in these three methods, so they are overridden once here and forwarded, which
  // gives callers through either interface the same reference count.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return FakeDemuxer::QueryInterface(iid, out); }
  ULONG AddRef() noexcept override { return FakeDemuxer::AddRef(); }
  ULONG Release() noexcept override { return FakeDemuxer::Release(); }

  // The frame 7 and time 42 are fixed marks by which a test can tell that the call arrived;
  // neither script nor journal is involved.
  HRESULT GetVideoKeyFrame(INT, UINT, IRovaVideoFrame*, UINT, INT* frame, INT64* time) noexcept override {
    *frame = 7;
    *time = 42;
    return S_OK;
  }
  HRESULT GetVideoFrameByTime(INT64, UINT, IRovaVideoFrame*, UINT, INT64* time) noexcept override {
    *time = 42;
    return S_OK;
  }
  HRESULT GetVideoDuration(INT64* duration) noexcept override {
    *duration = 0;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    // The cast matters because the result travels as void*: the second base has its own address
    // within the object, and a plain this would give callers the wrong method table.
    if (iid == platform::IidOf<IMCLLDemuxer2>()) return static_cast<IMCLLDemuxer2*>(this);
    return FakeDemuxer::FindInterface(iid);
  }
};
