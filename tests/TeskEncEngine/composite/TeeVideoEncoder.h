/*
 * Copies the coded video on its way from a back end to its multiplexer. TeeVideoEncoder forwards
 * its calls to the encoder it wraps, except that SetMultiplexer puts a TeeMultiplexer in between;
 * from then on that object sees each push first. Both classes share one byte vector with the
 * caller through a shared_ptr, so the bytes can outlive them. The vector has no lock, so it should
 * be read only when the encoder has stopped pushing.
 */
#pragma once
// A video back end over another that keeps a copy of every coded picture it
// pushes: the back end below is handed a multiplexer of the tee's, which
// appends the picture to the kept stream and passes the call on unchanged,
// so the output can be compared with the stream the back end made.

#include <memory>
#include <vector>

#include "TeskMultiplexer.h"
#include "TeskVideoEncoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// It offers ITeskMultiplexer3 whether or not the multiplexer behind it does, so a back end that
// queries for it gets the longer push either way; next3_ tells whether the extra arguments can be
// passed on.
class TeeMultiplexer final : public platform::ComObject<ITeskMultiplexer, ITeskMultiplexer3> {
 public:
  TeeMultiplexer(ITeskMultiplexer* next, std::shared_ptr<std::vector<BYTE>> kept)
      : next_(next), next3_(platform::QueryAs<ITeskMultiplexer3>(next)), kept_(std::move(kept)) {}

  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override {
    return next_->Open(video, audio);
  }
  HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override {
    // Kept before forwarding, so the copy also holds pictures that the next multiplexer refuses.
    kept_->insert(kept_->end(), data, data + length);
    return next_->SetVideoEsBuffer(index, time, data, length);
  }
  HRESULT SetVideoEsBuffer(INT index, INT64 presentationTime, INT64 decodeTime, INT pictureType, const BYTE* data,
                           UINT length) noexcept override {
    // Without ITeskMultiplexer3 behind it, the picture goes through the shorter overload, which
    // does the keeping itself; returning here avoids storing it twice. The decode time and picture
    // type are dropped.
    if (!next3_) return SetVideoEsBuffer(index, presentationTime, data, length);
    kept_->insert(kept_->end(), data, data + length);
    return next3_->SetVideoEsBuffer(index, presentationTime, decodeTime, pictureType, data, length);
  }
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override {
    return next_->SetAudioEsBuffer(index, time, data, length);
  }
  HRESULT Close() noexcept override { return next_->Close(); }
  HRESULT Abandon() noexcept override { return next_->Abandon(); }
  HRESULT ResetForSplit() noexcept override { return next_->ResetForSplit(); }
  HRESULT GetMuxErrorStatus() noexcept override { return next_->GetMuxErrorStatus(); }
  INT64 GetCurrentOutputFileSize() noexcept override { return next_->GetCurrentOutputFileSize(); }
  UINT GetCurrentOutputDurationSec() noexcept override { return next_->GetCurrentOutputDurationSec(); }
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override {
    return next_->GetCurrentOutputFilePath(path);
  }
  INT64 GetResultOutputFileCount() noexcept override { return next_->GetResultOutputFileCount(); }
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override {
    return next_->GetResultOutputFilePath(index, path);
  }

 private:
  platform::ComPtr<ITeskMultiplexer> next_;
  platform::ComPtr<ITeskMultiplexer3> next3_;
  std::shared_ptr<std::vector<BYTE>> kept_;
};

class TeeVideoEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  TeeVideoEncoder(ITeskVideoEncoder* next, std::shared_ptr<std::vector<BYTE>> kept)
      : next_(next), kept_(std::move(kept)) {}

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override {
    // Null detaches the multiplexer and must arrive as null; a tee around it would have nothing to
    // forward to.
    if (!multiplexer) return next_->SetMultiplexer(nullptr);
    // Each multiplexer gets a new tee on the same vector, so after a change the kept stream
    // continues where it was.
    const platform::ComPtr<ITeskMultiplexer> tee(new TeeMultiplexer(multiplexer, kept_));
    return next_->SetMultiplexer(tee.Get());
  }
  TeskCodecType GetCodecType() noexcept override { return next_->GetCodecType(); }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override { return next_->GetVideoInfo(out); }
  INT GetBitrate() noexcept override { return next_->GetBitrate(); }
  HRESULT Open() noexcept override { return next_->Open(); }
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT flags) noexcept override {
    return next_->SetVideoFrame(time, frame, flags);
  }
  HRESULT Flush() noexcept override { return next_->Flush(); }
  HRESULT Close() noexcept override { return next_->Close(); }
  HRESULT Reopen() noexcept override { return next_->Reopen(); }

 private:
  platform::ComPtr<ITeskVideoEncoder> next_;
  std::shared_ptr<std::vector<BYTE>> kept_;
};
