#pragma once
// The timeline player's shared types: play speeds, states, modes, the
// notifications it sends and its list of IN/OUT pairs. Frame numbers, IN
// and OUT are timeline frames; a pair covers IN to OUT - 1.
// Threads: the player's interfaces may be called from any thread; the
// notification callback is called from the thread that caused the event.

#include "RovaPlayerAudioControl.h"
#include "platform/com/Unknown.h"

// The argument of SetPlaySpeed; each selects a step in sixteenths of a frame
// per produced frame.
enum PlaySpeedCode : INT {
  PlaySpeed_Forward = 1,
  PlaySpeed_Backward = 2,
  PlaySpeed_ForwardHalf = 100,
  PlaySpeed_ForwardQuarter = 101,
  PlaySpeed_ForwardEighth = 102,
  PlaySpeed_ForwardSixteenth = 103,
  PlaySpeed_Forward2x = 200,
  PlaySpeed_Forward4x = 201,
  PlaySpeed_Forward8x = 202,
  PlaySpeed_Forward16x = 203,
  PlaySpeed_Forward1_5x = 250,
  PlaySpeed_BackwardHalf = 300,
  PlaySpeed_BackwardQuarter = 301,
  PlaySpeed_BackwardEighth = 302,
  PlaySpeed_BackwardSixteenth = 303,
  PlaySpeed_Backward2x = 400,
  PlaySpeed_Backward4x = 401,
  PlaySpeed_Backward8x = 402,
  PlaySpeed_Backward16x = 403,
  PlaySpeed_Backward1_5x = 450,
};

enum PlayState : INT {
  PlayState_Playing = 1,
  PlayState_Paused = 2,
  PlayState_Stopped = 3,
};

// Bits of the player's mode word.
enum PlayerMode : INT {
  PlayerMode_Loop = 0x1,
  PlayerMode_PauseOnSeek = 0x2,
  PlayerMode_DecodeFlag = 0x4,
  PlayerMode_SegmentPlay = 0x8,
  PlayerMode_KeepMeterHistory = 0x10,
};

enum PlayerNotifyCode : UINT {
  PlayerNotify_Started = 1,
  PlayerNotify_Stopped = 2,
  PlayerNotify_EndReached = 3,
  PlayerNotify_Paused = 4,
  PlayerNotify_Resumed = 5,
  // value: the frame a SetCurrentFrame request asked for, now on screen.
  PlayerNotify_PositionChanged = 6,
  PlayerNotify_StartReached = 7,
  PlayerNotify_InReached = 8,
  PlayerNotify_OutReached = 9,
};

using PlayerNotifyCallback = void (*)(UINT code, INT64 value, void* context);

// The player's IN/OUT pairs, in the order added.
struct IRovaPlayerInOutSelect : IUnknown {
  // The pair is kept as given, even with in >= out.
  virtual HRESULT AddInOut(INT in, INT out) = 0;
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT RemoveInOutAt(INT index) = 0;
  // Removes every pair equal to (in, out).
  virtual HRESULT RemoveInOut(INT in, INT out) = 0;
  virtual INT GetInOutCount() = 0;
  // E_INVALIDARG for an index outside the list; either output may be null.
  virtual HRESULT GetInOut(INT index, INT* in, INT* out) = 0;
  virtual HRESULT ClearInOut() = 0;

 protected:
  ~IRovaPlayerInOutSelect() = default;
};
PLATFORM_INTERFACE_ID(IRovaPlayerInOutSelect, "E5EEB5C9-AE25-44E7-A421-3D56E4CE9EE0");
