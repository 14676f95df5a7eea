#include "JovExEncode/audiopath/CSectionAudio.h"

#include <cstring>
#include <limits>

#include "JovExEncode/srcbridge/CMFTSrcBridge.h"
#include "RovaReaderControls.h"
#include "TeskSourceStream.h"

namespace {

AudioLayout LayoutOf(IRovaAudioInfo* format) { return {format->GetChannels(), format->GetBitsPerSample()}; }

bool SameLayout(const AudioLayout& a, const AudioLayout& b) {
  return a.channels == b.channels && a.bitsPerSample == b.bitsPerSample;
}

// A block of silence in layout: zero for signed samples, 128 for unsigned bytes.
void FillSilence(BYTE* data, INT count, const AudioLayout& layout) {
  std::memset(data, layout.BytesPerSample() == 1 ? 0x80 : 0, static_cast<size_t>(count) * layout.BlockAlign());
}

[[nodiscard]] HRESULT Resize(IRovaBuffer* buffer, INT64 bytes) {
  if (bytes < 0 || bytes > std::numeric_limits<INT>::max()) return E_OUTOFMEMORY;
  return buffer->SetLength(static_cast<INT>(bytes));
}

}  // namespace

// The log is kept by reference and run is a copy of raw pointers, so the operator, format and
// buffers must stay alive for as long as this object uses them.
CSectionAudio::CSectionAudio(const CTeskLog& log, const RunAudio& run, IRovaLogger* mediaLogger)
    : log_(log), run_(run), mediaLogger_(mediaLogger) {}

HRESULT CSectionAudio::Prepare(IRovaFileReader* source, const AUDIO_CHANNEL_MAP* readerMap,
                               const PresetAudioSettings& preset, INT64 inSample, INT64 outSample,
                               INT64 samplesPerSecond, INT converterRate) {
  source_ = platform::ComPtr<IRovaFileReader>(source);
  preset_ = preset;
  position_ = inSample;
  warnRead_ = true;
  // A reader that cannot take the channel map is only a warning; the section goes on with the
  // channels as the reader delivers them.
  if (readerMap && readerMap->mode != 0) {
    const auto control = platform::QueryAs<IRovaFileReaderAudioChannelMap>(source);
    if (!control)
      log_.Warn(L"file reader does not support audio channel map");
    else if (FAILED(control->SetChannelMap(readerMap)))
      log_.Warn(L"SetAudioChannelMap() error");
  }
  // The reset matters when Prepare is called again: SetupAudioFade writes only the fades that have
  // a length, so old ramps would otherwise stay.
  fade_ = {};
  if (preset.fade) {
    log_.Info(L"fade in : %d msec, fade out : %d msec", preset.fade->audio_fade_in_msec,
              preset.fade->audio_fade_out_msec);
    SetupAudioFade(preset.fade->audio_fade_in_msec, preset.fade->audio_fade_out_msec, samplesPerSecond, inSample,
                   outSample, fade_);
  }
  platform::ComPtr<IRovaAudioInfo> format;
  if (const HRESULT hr = source->GetAudioInfo(format.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  // The converter is built for the format the reader reports now, after the channel map request,
  // which may bear on that format.
  return CMFTSrcBridge::CreateInstance(converter_.ReleaseAndGetAddressOf(), format.Get(), converterRate, 0, log_.Get());
}

HRESULT CSectionAudio::Send(const BYTE* data, INT bytes) {
  const HRESULT hr = run_.encodeOperator->SetAudioBuffer(data, static_cast<UINT>(bytes), TESK_SOURCE_NO_TIMEOUT);
  if (FAILED(hr)) log_.Error(L"m_pEncOperator->SetAudioBuffer error - sample index %I64d", position_);
  return hr;
}

// Overwrites the run's source block, so whatever Feed had read into it is gone afterwards.
HRESULT CSectionAudio::SendSilence(INT destinationCount) {
  const AudioLayout to = LayoutOf(run_.destination);
  if (const HRESULT hr = Resize(run_.sourceBlock, INT64{to.BlockAlign()} * destinationCount); FAILED(hr)) return hr;
  FillSilence(run_.sourceBlock->GetPointer(), destinationCount, to);
  return Send(run_.sourceBlock->GetPointer(), run_.sourceBlock->GetLength());
}

HRESULT CSectionAudio::SendConverted(INT converted, const AudioLayout& from) {
  const AudioLayout to = LayoutOf(run_.destination);
  const bool mapped = preset_.channelMap && preset_.channelMap->mode != 0;
  // With equal layouts and no active map the converter's output is sent directly, without another
  // copy. An active map goes through the mixer even when the layouts match, because it can reorder
  // channels.
  if (SameLayout(from, to) && !mapped) return Send(run_.convertedBlock->GetPointer(), run_.convertedBlock->GetLength());
  // The source block can be resized and reused here because its samples have already passed
  // through the converter into the other buffer.
  if (const HRESULT hr = Resize(run_.sourceBlock, INT64{to.BlockAlign()} * converted); FAILED(hr)) return hr;
  if (mapped)
    MixAudioChannels(converted, run_.convertedBlock->GetPointer(), from, run_.sourceBlock->GetPointer(), to,
                     *preset_.channelMap);
  else
    ConvertAudioFormat(converted, run_.convertedBlock->GetPointer(), from, run_.sourceBlock->GetPointer(), to);
  return Send(run_.sourceBlock->GetPointer(), run_.sourceBlock->GetLength());
}

HRESULT CSectionAudio::FeedAudio(INT count, INT destinationCount) {
  platform::ComPtr<IRovaAudioInfo> format;
  if (FAILED(source_->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return SendSilence(destinationCount);
  const AudioLayout from = LayoutOf(format.Get());
  if (const HRESULT hr = Resize(run_.sourceBlock, INT64{from.BlockAlign()} * count); FAILED(hr)) return hr;
  BYTE* block = run_.sourceBlock->GetPointer();
  FillSilence(block, count, from);
  INT delivered = 0;
  if (FAILED(source_->GetAudioBuffer(position_, block, count, &delivered, 0))) {
    if (warnRead_) log_.Warn(L"pFileReader->GetAudioBuffer() error - %I64d samples", position_);
    warnRead_ = false;
    return SendSilence(destinationCount);
  }
  if (count == 0) return SendSilence(destinationCount);
  const INT64 start = position_;
  position_ += count;
  ApplyAudioFade(start, count, from, fade_, block);
  ApplyAudioLevel(preset_.level, count, from, block);
  INT converted = 0;
  if (FAILED(converter_->Convert(count, run_.sourceBlock, run_.convertedBlock, &converted)))
    return SendSilence(destinationCount);
  return SendConverted(converted, from);
}

HRESULT CSectionAudio::FlushAudio() {
  platform::ComPtr<IRovaAudioInfo> format;
  if (FAILED(source_->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return 1;
  INT converted = 0;
  if (FAILED(converter_->Drain(run_.convertedBlock, &converted))) return 1;
  if (converted == 0) return S_OK;
  return SendConverted(converted, LayoutOf(format.Get()));
}

HRESULT CFrameSamples::Prepare(INT sourceRate, UINT64 frameRate, INT speed, IRovaSampleCalc* destination,
                               IRovaLogger* logger) {
  destination_ = destination;
  speed_ = speed;
  carry_ = 0;
  return CreateRovaSampleCalc(source_.ReleaseAndGetAddressOf(), sourceRate, frameRate, logger);
}

// Splits the scaled count into whole samples and a carried fraction. With 801 samples per frame at
// speed 150 the share is 1201.5: the first two calls give 1201 and bring the carry to 1.0, the
// third reaches 1.5, gives 1202 and keeps 0.5. The test is strict, so a carry of exactly 1.0 waits
// for a later frame.
std::pair<INT, INT> CFrameSamples::Next() {
  const double share = static_cast<double>(source_->NextFrameSampleCount()) * speed_ / 100.0;
  auto count = static_cast<INT>(share);
  carry_ += share - count;
  if (carry_ > 1.0) {
    const auto whole = static_cast<INT>(carry_);
    count += whole;
    carry_ -= whole;
  }
  return {count, static_cast<INT>(destination_->NextFrameSampleCount())};
}
