#pragma once
// AV1 in software through dav1d, with its default settings (dav1d picks its
// own threads and frame delay). Pictures stay inside dav1d until a request
// takes them; only the requested one is converted.

#include <dav1d/dav1d.h>

#include <vector>

#include "RovaReader/softwaredecoders/CSoftwareVideoDecoderBase.h"

// The converter's source FourCC and the stream format that a dav1d picture
// of this layout and depth shows.
SoftwarePicture Dav1dPictureFormat(Dav1dPixelLayout layout, int bitsPerComponent);

class CDav1dDecoder final : public CSoftwareVideoDecoderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, const platform::codecsdk::McVideoFormat* format,
                                              UINT flags, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CDav1dDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger);
  ~CDav1dDecoder() override;

 protected:
  HRESULT OpenDecoder() override;
  bool HasDecoder() const override { return context_ != nullptr; }
  HRESULT SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) override;
  bool HoldsUnsentData() const override { return held_.sz > 0; }
  HRESULT ResendHeldData() override;
  HRESULT TakePicture(SoftwarePicture* picture) override;
  void ReleasePicture() override;
  void FlushDecoder() override;
  HRESULT EndOfStreamResult() const override;

 private:
  void Send();
  // The mid-grey chroma planes of a monochrome picture.
  const std::uint8_t* NeutralChroma(const Dav1dPicture& picture, INT* stride);

  Dav1dContext* context_ = nullptr;
  Dav1dData held_{};
  Dav1dPicture picture_{};
  std::vector<std::uint8_t> neutralChroma_;
};
