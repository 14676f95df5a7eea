#pragma once
// The DirectSound secondary buffer the sound player writes into: one looping
// buffer of PCM bytes that the device plays from the play cursor on, and that
// may be written from the write cursor on (the bytes in between are already
// on their way to the device). Offsets are bytes from the buffer's start.

#include "platform/com/Result.h"
#include "platform/win/Types.h"

constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
// Hundredths of a decibel: 0 is full level, -10000 silence.
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBVOLUME_MIN = -10000;

namespace platform::audio {

class LoopingBuffer {
 public:
  virtual ~LoopingBuffer() = default;

  virtual DWORD GetSize() = 0;
  [[nodiscard]] virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  // A region that wraps past the buffer's end comes in two parts; part2 is
  // null when it does not. DSBLOCK_ENTIREBUFFER locks the whole buffer.
  [[nodiscard]] virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                                     DWORD* bytes2, DWORD flags) = 0;
  [[nodiscard]] virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  [[nodiscard]] virtual HRESULT Stop() = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  [[nodiscard]] virtual HRESULT SetVolume(LONG hundredthsOfDecibel) = 0;
  virtual HRESULT GetVolume(LONG* hundredthsOfDecibel) = 0;
};

}  // namespace platform::audio
