/*
 * Fills in the steps the shared base leaves open for AAC and MPEG audio: which SDK decoder to
 * create, what parser data it gets, how far its output lags and what to learn from each decoded
 * block. Both factories go through one template, which builds the object and has Init run on it.
 * The frame info of decoded blocks then sets or feeds the stream's bitrate and, for AAC, corrects
 * its sampling rate.
 */
#include "RovaReader/audiodecoders/CMCLLAudioDecoders.h"

namespace codecsdk = platform::codecsdk;

namespace {

// libavcodec hands out each frame's samples at that frame's own time: the
// first sample of the first frame is the first sample ffmpeg's own decode
// writes. Unlike the SDK's decoders, its output does not lag its input.
constexpr INT64 kLibavcodecAacDelayFrames = 0;
constexpr INT64 kLibavcodecMpegAudioDelayFrames = 0;

template <typename Decoder>
HRESULT CreateAudioDecoder(IMCLLAudioDecoder** out, const codecsdk::McAudioFormat* format, IMCLLDemuxerCallback* source,
                           void* streamContext, IRovaLogger* logger, const wchar_t* name) {
  const CRovaLog log(logger);
  log.Info(L"%s::CreateInstance()", name);
  if (!out || !format || !source) return E_POINTER;
  // The format goes to Init and not to the constructor, because Init can report failure as an
  // HRESULT and virtual calls reach the derived class only after the base is constructed.
  const HRESULT hr = platform::CreateComObject<Decoder>(
      out, [format](Decoder& decoder) { return decoder.Init(format); }, source, streamContext, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new %s() exception", name);
  return hr;
}

}  // namespace

HRESULT CMCLLAacDecoder::CreateInstance(IMCLLAudioDecoder** out, const codecsdk::McAudioFormat* format,
                                        IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger) {
  return CreateAudioDecoder<CMCLLAacDecoder>(out, format, source, streamContext, logger, L"CMCLLAacDecoder");
}

CMCLLAacDecoder::CMCLLAacDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger)
    : CMCLLAudioDecoderBase(RovaAudio_Aac, source, streamContext, logger) {
  frameParserData_.fill(0xFF);
}

codecsdk::BufferStream* CMCLLAacDecoder::CreateSdkDecoder() { return codecsdk::createDecoderAAC(0, 0, 0); }

// The pointer leads into this object, so the data is valid only while the decoder lives.
void CMCLLAacDecoder::InitFrameParserData(void** data, std::uint32_t* size) {
  *data = frameParserData_.data();
  *size = static_cast<std::uint32_t>(frameParserData_.size());
}

void CMCLLAacDecoder::OnBlockDecoded() {
  const codecsdk::McAudioFrameInfo* info = FrameInfo();
  if (!info) return;
  bitrate_->AddSample(static_cast<INT>(info->frameBytes), static_cast<INT>(info->sampleFrames));
  const auto rate = static_cast<INT>(info->sampleRate);
  // A rate of 0 or below is ignored and an unchanged one does nothing, so 44100 followed by 48000
  // updates the info and logs once.
  if (rate > 0 && rate != audioInfo_->GetSamplesPerSec()) {
    audioInfo_->SetSamplesPerSec(rate);
    log_.Info(L"audio sampling rate : %d", rate);
  }
}

// Works from the samples OnBlockDecoded has added so far. A failed calculation comes back as
// E_FAIL whatever its own code was, and only the nominal figure is stored.
HRESULT CMCLLAacDecoder::UpdateBitrate() noexcept {
  if (!bitrate_ || !streamInfo_) return E_FAIL;
  INT nominal = 0;
  INT exact = 0;
  const HRESULT hr = bitrate_->GetBitrate(&nominal, &exact);
  if (FAILED(hr)) return E_FAIL;
  return streamInfo_->SetBitrate(nominal);
}

INT64 CMCLLAacDecoder::DecoderDelayFrames() const { return kLibavcodecAacDelayFrames; }

HRESULT CMCLLMpaDecoder::CreateInstance(IMCLLAudioDecoder** out, const codecsdk::McAudioFormat* format,
                                        IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger) {
  return CreateAudioDecoder<CMCLLMpaDecoder>(out, format, source, streamContext, logger, L"CMCLLMpaDecoder");
}

CMCLLMpaDecoder::CMCLLMpaDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger)
    : CMCLLAudioDecoderBase(RovaAudio_Mpeg, source, streamContext, logger) {}

codecsdk::BufferStream* CMCLLMpaDecoder::CreateSdkDecoder() { return codecsdk::createDecoderMpegAudio(0, 0, 0); }

void CMCLLMpaDecoder::InitFrameParserData(void** data, std::uint32_t* size) {
  *data = nullptr;
  *size = 0;
}

void CMCLLMpaDecoder::OnBlockDecoded() {
  const codecsdk::McAudioFrameInfo* info = FrameInfo();
  // The frame gives kilobits per second and the stream info takes bits: 192 becomes 192000.
  // Without frame info the last bitrate stays.
  if (info && streamInfo_) streamInfo_->SetBitrate(static_cast<INT>(info->bitrateKbps * 1000));
}

INT64 CMCLLMpaDecoder::DecoderDelayFrames() const { return kLibavcodecMpegAudioDelayFrames; }
