/*
 * Answers the demuxer calls from a fixed script and notes closes, bitrate updates and frame and
 * audio reads in a journal that the test holds. No media is opened or decoded: the info calls
 * build real info objects with constant values, and reads look up a scripted result by frame index
 * or start position. A script without video, or with a block align of 0, makes the calls that
 * describe that stream fail, while the read calls do not check for it.
 */
#include "FakeDemuxer.h"

#include <cstring>

HRESULT FakeDemuxer::Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept {
  // A scripted failure leaves the active flag as it was, so a fresh demuxer stays inactive.
  if (SUCCEEDED(script_.openResult)) active_ = 1;
  return script_.openResult;
}

HRESULT FakeDemuxer::Close() noexcept {
  ++journal_->closes;
  active_ = 0;
  return S_OK;
}

HRESULT FakeDemuxer::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!script_.hasVideo) return E_INVALIDARG;
  platform::ComPtr<IRovaVideoInfo> info;
  // The info object is held by a ComPtr until it is complete, so an early return releases it;
  // Detach then hands that reference to the caller. On failure the caller's pointer is not
  // written.
  HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  hr = info->SetFourCC(VideoFourCC_NV12);
  if (FAILED(hr)) return hr;
  info->SetSize(RovaMakePair(16, 8));
  info->SetFrameRate(RovaMakePair(25, 1));
  *out = info.Detach();
  return S_OK;
}

HRESULT FakeDemuxer::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (script_.blockAlign == 0) return E_INVALIDARG;
  platform::ComPtr<IRovaAudioInfo> info;
  HRESULT hr = CreateRovaAudioInfo(info.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  info->SetSamplesPerSec(48000);
  info->SetBitsPerSample(8);
  // With 8-bit samples a channel takes one byte, so the channel count equals the block align: a
  // scripted 4 gives 4 channels and 4 bytes per sample frame.
  info->SetChannels(script_.blockAlign);
  *out = info.Detach();
  return S_OK;
}

HRESULT FakeDemuxer::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!script_.hasVideo) return E_INVALIDARG;
  platform::ComPtr<IRovaVideoStreamInfo> info;
  HRESULT hr = CreateRovaVideoStreamInfo(info.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  info->SetFormatCode(RovaVideo_H264);
  *out = info.Detach();
  return S_OK;
}

HRESULT FakeDemuxer::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  // Missing audio gives E_FAIL here, but E_INVALIDARG from GetAudioInfo and GetAudioLength.
  if (script_.blockAlign == 0) return E_FAIL;
  platform::ComPtr<IRovaAudioStreamInfo> info;
  HRESULT hr = CreateRovaAudioStreamInfo(info.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  info->SetFormatCode(RovaAudio_Aac);
  *out = info.Detach();
  return S_OK;
}

HRESULT FakeDemuxer::UpdateAudioBitrate() noexcept {
  ++journal_->bitrateUpdates;
  return S_OK;
}

HRESULT FakeDemuxer::GetTotalFrames(INT* frames) noexcept {
  if (!script_.hasVideo) return E_INVALIDARG;
  *frames = script_.totalFrames;
  return S_OK;
}

HRESULT FakeDemuxer::GetAudioLength(INT64* sampleFrames) noexcept {
  if (script_.blockAlign == 0) return E_INVALIDARG;
  *sampleFrames = script_.audioLength;
  return S_OK;
}

HRESULT FakeDemuxer::GetVideoFrame(INT frame, UINT, IRovaVideoFrame*, UINT) noexcept {
  // The read is noted before the callback runs, so a test holding the read there can already find
  // it in the journal, and failing reads are noted too. The destination frame is never written.
  journal_->videoFrames.push_back(frame);
  if (script_.insideVideoRead) script_.insideVideoRead();
  const auto found = script_.frameResults.find(frame);
  return found == script_.frameResults.end() ? S_OK : found->second;
}

HRESULT FakeDemuxer::GetAudioSamples(INT64 position, BYTE* destination, UINT wanted, UINT* delivered, INT) noexcept {
  journal_->audioPositions.push_back(position);
  const auto found = script_.audioResults.find(position);
  // Only failures are taken from the script; a listed success code still ends in S_OK. A failing
  // read leaves the buffer and the delivered count untouched.
  if (found != script_.audioResults.end() && FAILED(found->second)) return found->second;
  // Every byte the caller asked for is written, as a real decoder does.
  std::memset(destination, 0x55, static_cast<std::size_t>(wanted) * static_cast<std::size_t>(script_.blockAlign));
  *delivered = wanted;
  return S_OK;
}

HRESULT FakeDemuxer::Activate(INT on) noexcept {
  // Any nonzero value is stored as 1.
  active_ = on ? 1 : 0;
  return S_OK;
}

INT FakeDemuxer::IsActive() noexcept { return active_; }
