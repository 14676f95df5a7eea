#pragma once
// The routing of a reader's audio channels: each of the first eight output
// channels becomes the average of the source channels chosen for it.

#include "RovaReaderControls.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CAudioChannelMap final
    : public platform::ComObject<IRovaFileReaderAudioChannelMap, IRovaFileReaderChannelMapAdapter> {
 public:
  explicit CAudioChannelMap(IRovaAudioInfo* format) : format_(format) {}

  HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP* map) noexcept override;
  HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* map) noexcept override;
  HRESULT Reset() noexcept override;

  INT GetMode() noexcept override;
  HRESULT Apply(BYTE* samples, INT count) noexcept override;

 private:
  CCritSec lock_;
  const platform::ComPtr<IRovaAudioInfo> format_;
  AUDIO_CHANNEL_MAP map_{};
};

// A map over the reader's audio format (kept with a reference), reset to
// the identity.
[[nodiscard]] HRESULT CreateAudioChannelMap(IRovaFileReaderAudioChannelMap** out, IRovaAudioInfo* format);

// Routes count sample frames a reader delivers through its map (null: no
// map) when the map is set to; samples of a format the map cannot mix go out
// as read, with a warning.
void ApplyChannelMap(IRovaFileReaderAudioChannelMap* map, BYTE* samples, INT count, const CRovaLog& log);
