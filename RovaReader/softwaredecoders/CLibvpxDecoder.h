#pragma once
// VP8 and VP9 in software through libvpx: one thread per processor (at
// most 16), VP9 rows in parallel. Each packet's time travels through
// libvpx as the address of a record that the time table keeps until the
// picture that carries it comes out, or until a flush drops the pictures
// in flight.

#include <vpx/vpx_decoder.h>

#include <map>
#include <memory>

#include "RovaReader/softwaredecoders/CSoftwareVideoDecoderBase.h"

// The converter's source FourCC (which the stream format records too), the
// colour format and the colour description of a libvpx image.
SoftwarePicture LibvpxPictureFormat(vpx_img_fmt_t format, unsigned bitDepth, vpx_color_space_t space,
                                    vpx_color_range_t range);

unsigned LibvpxThreadCount(unsigned processors);

class CLibvpxDecoder final : public CSoftwareVideoDecoderBase {
 public:
  // formatCode: RovaVideo_Vp8 or RovaVideo_Vp9.
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, INT formatCode,
                                              const platform::codecsdk::McVideoFormat* format, UINT flags, INT unused,
                                              IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CLibvpxDecoder(INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  ~CLibvpxDecoder() override;

  // Packet times waiting for their pictures.
  std::size_t PendingTimes() const { return times_.size(); }

 protected:
  HRESULT OpenDecoder() override;
  bool HasDecoder() const override { return context_ != nullptr; }
  HRESULT SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) override;
  HRESULT TakePicture(SoftwarePicture* picture) override;
  void ReleasePicture() override {}
  void FlushDecoder() override;
  HRESULT EndOfStreamResult() const override { return ROVA_E_END_OF_STREAM; }

 private:
  struct USER_DATA {
    std::int64_t time;
  };

  const INT formatCode_;
  std::unique_ptr<vpx_codec_ctx_t> context_;
  vpx_codec_iter_t iterator_ = nullptr;
  std::map<const USER_DATA*, std::unique_ptr<USER_DATA>> times_;
};
