#pragma once
// The stream queries a demuxer answers from its decoders: the video's from
// the video decoder, the combined audio format it keeps, and the audio
// stream's from the first audio track's decoder.

#include "RovaReader/contract/MCLLAudioDecoder.h"
#include "RovaReader/contract/MCLLVideoDecoder.h"

inline HRESULT DecodedVideoInfo(IMCLLVideoDecoder* decoder, IRovaVideoInfo** out) {
  if (!out) return E_POINTER;
  return decoder ? decoder->GetVideoInfo(out) : E_INVALIDARG;
}

inline HRESULT DecodedVideoStreamInfo(IMCLLVideoDecoder* decoder, IRovaVideoStreamInfo** out) {
  if (!out) return E_POINTER;
  return decoder ? decoder->GetVideoStreamInfo(out) : E_INVALIDARG;
}

inline HRESULT CombinedAudioInfo(const platform::ComPtr<IRovaAudioInfo>& info, IRovaAudioInfo** out) {
  if (!out) return E_POINTER;
  if (!info) return E_INVALIDARG;
  info.CopyTo(out);
  return S_OK;
}

// tracks hold their audio decoder as decoder.
template <class Tracks>
HRESULT FirstTrackAudioStreamInfo(const Tracks& tracks, IRovaAudioStreamInfo** out) {
  if (!out) return E_POINTER;
  return tracks.empty() ? E_FAIL : tracks.front()->decoder->GetAudioStreamInfo(out);
}

template <class Tracks>
HRESULT UpdateTracksAudioBitrate(const Tracks& tracks) {
  if (tracks.empty()) return E_FAIL;
  // A track whose rate cannot be measured keeps the one it had.
  for (const auto& track : tracks) (void)track->decoder->UpdateBitrate();
  return S_OK;
}
