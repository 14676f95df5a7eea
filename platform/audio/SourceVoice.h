#pragma once
// The XAudio2 source voice the queue player submits to: it plays the buffers
// handed to it in order and tells its callback when each has ended.

#include "platform/com/Result.h"
#include "platform/win/Types.h"

namespace platform::audio {

struct VoiceBuffer {
  DWORD bytes = 0;
  const BYTE* data = nullptr;
  // Handed back to OnBufferStart and OnBufferEnd.
  void* context = nullptr;
};

class SourceVoiceCallback {
 public:
  // Called on the voice's own thread as the buffer's first byte plays.
  virtual void OnBufferStart(void* context) = 0;
  // Called on the voice's own thread once the buffer's last byte has played.
  virtual void OnBufferEnd(void* context) = 0;

 protected:
  ~SourceVoiceCallback() = default;
};

class SourceVoice {
 public:
  virtual ~SourceVoice() = default;

  [[nodiscard]] virtual HRESULT Start() = 0;
  // A buffer already submitted stays and plays first after the next Start.
  [[nodiscard]] virtual HRESULT Stop() = 0;
  virtual HRESULT SubmitSourceBuffer(const VoiceBuffer& buffer) = 0;
  // The buffers submitted and not yet ended (GetState).
  virtual UINT GetBuffersQueued() = 0;
  // A linear amplitude factor, 1.0 for the source's own level.
  [[nodiscard]] virtual HRESULT SetVolume(float volume) = 0;
  virtual float GetVolume() = 0;
};

}  // namespace platform::audio
