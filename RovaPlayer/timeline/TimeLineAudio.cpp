// The sound of one presented frame, from the audio track's file.

#include <cstring>

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"

namespace {

void Silence(IRovaAudioFrame* audio) {
  if (audio->GetDataPointer() && audio->GetDataLength() > 0)
    std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));
}

}  // namespace

HRESULT CTimeLineFilePlayer::RenderAudioAt(INT64 position, IRovaAudioFrame* audio, INT step) {
  if (!audio) return E_POINTER;
  INT track = audioTrack_;
  // An audio track that was not built means the first track.
  if (!IsBuiltTrack(track)) track = 0;
  if (silenceNextAudio_.exchange(0) != 0 || !audioBlocks_ || tracks_.empty() ||
      FAILED(audioBlocks_->Read(*tracks_[static_cast<size_t>(track)].reader, position, step, audio, audioCursorStart_,
                                audioCursorEnd_)))
    Silence(audio);
  // A block the meter cannot measure shows the levels it had.
  if (auto meter = platform::QueryAs<IRovaAudioFrame2>(audio)) (void)meter->UpdateChannelLevels();
  return S_OK;
}
