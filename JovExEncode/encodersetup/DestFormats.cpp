/*
 * Derives the formats a run encodes to by cloning the first source's format and overriding it with
 * the preset's usable values. Without a first video format, SetDestVideoInfo has
 * MakeDestVideoInfoFromFilter build one from the preset alone, which also fills in the sources'
 * missing frame marks. Both Set functions then create what the run works with: the frame and
 * scaler for video, the buffers for audio.
 */
#include "JovExEncode/encodersetup/DestFormats.h"

#include "JovExEncode/encodesource/SourceRange.h"

namespace {

// Also the highest field order accepted from a preset, so the range checks use it as their upper
// bound.
constexpr INT kProgressive = 2;

// Null covers a failed call as well as a missing record, so callers need only one test.
_TeskEncodeVideoFormatInfo* PresetVideoFormat(ITeskDBEncoderSetting* preset) {
  _TeskEncodeVideoFormatInfo* record = nullptr;
  if (FAILED(preset->GetVideoFormat(&record))) return nullptr;
  return record;
}

}  // namespace

// Everything that can return false comes before firstVideo is assigned, so a refusal leaves both
// firstVideo and the sources unchanged. Every value of the record has to be valid, because there
// is no source format to supply a missing one.
bool MakeDestVideoInfoFromFilter(ITeskDBEncoderSetting* preset, bool anySourceHasAudio, EncodeSourceList& sources,
                                 platform::ComPtr<IRovaVideoInfo>& firstVideo, ITeskLogger* logger,
                                 IRovaLogger* mediaLogger) {
  const _TeskEncodeVideoFormatInfo* record = PresetVideoFormat(preset);
  if (!anySourceHasAudio || !record) return false;
  if (record->width < 1 || record->height < 1 || record->dar_x < 1 || record->dar_y < 1) return false;
  if (record->frame_rate_numerator < 1 || record->frame_rate_denominator < 1) return false;
  if (record->field_order < 0 || record->field_order > kProgressive) return false;

  if (logger) logger->InfoLog(L"source is audio only. but dest video info is created by dest filter");
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), mediaLogger))) return false;
  // YUY2 is in the table, and both parts of the ratio were checked above.
  (void)format->SetFourCC(VideoFourCC_YUY2);
  format->SetSize(RovaMakePair(UINT(record->width), UINT(record->height)));
  (void)format->SetDisplayAspectRatio(RovaMakePair(UINT(record->dar_x), UINT(record->dar_y)));
  format->SetFrameRate(RovaMakePair(UINT(record->frame_rate_numerator), UINT(record->frame_rate_denominator)));
  format->SetFieldOrder(record->field_order);
  firstVideo = format;

  // A mark of -1 is one not set yet; it is derived from the source's tick position at the preset's
  // rate. Marks already set are kept.
  for (const auto& source : sources) {
    if (source->inFrame == -1)
      source->inFrame = FrameAtTicks(source->in, record->frame_rate_numerator, record->frame_rate_denominator);
    if (source->outFrame == -1)
      source->outFrame = FrameAtTicks(source->out, record->frame_rate_numerator, record->frame_rate_denominator);
  }
  return true;
}

HRESULT SetDestVideoInfo(ITeskDBEncoderSetting* preset, bool anySourceHasAudio, EncodeSourceList& sources,
                         platform::ComPtr<IRovaVideoInfo>& firstVideo, EncodeDestination& destination,
                         ITeskLogger* logger, IRovaLogger* mediaLogger) {
  // The preset is tried only when there is no source format, and its success fills firstVideo, so
  // the clone below has an object either way.
  if (!firstVideo && !MakeDestVideoInfoFromFilter(preset, anySourceHasAudio, sources, firstVideo, logger, mediaLogger))
    return E_FAIL;
  // The overrides go to a copy, so firstVideo keeps the format it had.
  HRESULT hr = firstVideo->Clone(destination.video.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  destination.progressiveOnly = false;

  if (const _TeskEncodeVideoFormatInfo* record = PresetVideoFormat(preset)) {
    IRovaVideoInfo* video = destination.video.Get();
    // Width and height replace the source's only as a pair: a preset with 1280 and 0 keeps the
    // source size.
    if (record->width > 0 && record->height > 0)
      video->SetSize(RovaMakePair(UINT(record->width), UINT(record->height)));
    if (record->dar_x > 0 && record->dar_y > 0)
      (void)video->SetDisplayAspectRatio(RovaMakePair(UINT(record->dar_x), UINT(record->dar_y)));  // not zero
    destination.resizeMode = record->dar_conversion;

    // Without a usable rate the source's rate stays, and its field order changes only if the
    // preset asks for progressive. A rate of 0/0 with field order 2 sets progressiveOnly; 0/0 with
    // field order 1 changes nothing.
    if (record->frame_rate_numerator < 1 || record->frame_rate_denominator < 1) {
      if (record->field_order == kProgressive) {
        video->SetFieldOrder(kProgressive);
        destination.progressiveOnly = true;
        if (logger) logger->InfoLog(L"set dest video info, only change to progressive");
      }
    } else if (record->field_order >= 0 && record->field_order <= kProgressive) {
      // Rate and field order are taken together: a valid rate with a field order of 3 does not get
      // here, and both stay as in the source.
      video->SetFrameRate(RovaMakePair(UINT(record->frame_rate_numerator), UINT(record->frame_rate_denominator)));
      video->SetFieldOrder(record->field_order);
      if (logger)
        logger->InfoLog(L"set dest video info, frame rate : (%d, %d), field order : %d", record->frame_rate_numerator,
                        record->frame_rate_denominator, record->field_order);
    }
  }

  // The frame is created from the destination format, so this has to follow all the overrides
  // above.
  hr = CreateRovaSystemMemoryVideoFrame(destination.frame.ReleaseAndGetAddressOf(), destination.video.Get(),
                                        mediaLogger);
  if (FAILED(hr)) {
    if (logger) logger->ErrorLog(L"memory allocation error");
    return hr;
  }
  hr = CreateRovaStretch(destination.scaler.ReleaseAndGetAddressOf(), mediaLogger);
  if (FAILED(hr) && logger) logger->ErrorLog(L"cannot create Stretch");
  return hr;
}

HRESULT SetDestAudioInfo(ITeskDBEncoderSetting* preset, IRovaAudioInfo* firstAudio, EncodeDestination& destination,
                         ITeskLogger* logger, IRovaLogger* mediaLogger) {
  // firstAudio must not be null; unlike the video side, there is no fallback that builds a format
  // from the preset.
  HRESULT hr = firstAudio->Clone(destination.audio.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  _TeskEncodeAudioFormatInfo* record = nullptr;
  if (FAILED(preset->GetAudioFormat(&record))) record = nullptr;
  // Each value falls back by itself: a record with 6 channels and zeros elsewhere gives 6
  // channels, 16 bits and 48000 samples per second.
  const INT channels = record && record->audio_channels > 0 ? record->audio_channels : 2;
  const INT bits = record && record->audio_bits_per_sample > 0 ? record->audio_bits_per_sample : 16;
  const INT rate = record && record->audio_samples_per_sec > 0 ? record->audio_samples_per_sec : 48000;
  // These come before GetBlockAlign is asked for the buffer size, which depends on the channels
  // and bits set here.
  destination.audio->SetChannels(channels);
  destination.audio->SetBitsPerSample(bits);
  destination.audio->SetSamplesPerSec(rate);

  // 50 ms each. A run without them could not read a single block, so their
  // absence ends the set-up instead of leaving the run null buffers.
  const INT bytes = static_cast<INT>(INT64{rate} * destination.audio->GetBlockAlign() / 20);
  // With 48000 samples per second in 16-bit stereo a block is 4 bytes, so each buffer gets 48000 ×
  // 4 / 20 = 9600 bytes.
  for (auto& buffer : destination.audioBuffers) {
    hr = CreateRovaBuffer(buffer.ReleaseAndGetAddressOf(), bytes, mediaLogger);
    if (FAILED(hr)) {
      if (logger) logger->ErrorLog(L"memory allocation error");
      return hr;
    }
  }
  return S_OK;
}
