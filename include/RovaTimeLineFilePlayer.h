#pragma once
// The timeline player: up to four tracks of movie files played side by side
// on one timeline, and its shared types: play speeds, states, modes, the
// notifications it sends and its list of IN/OUT pairs. Frame numbers, IN
// and OUT are timeline frames; a pair covers IN to OUT - 1. The player
// core's windows and models reach the player only through its interface by
// slot: the order of its operations is a contract.
//
// Threads: the player's interfaces may be called from any thread. AddFile,
// the count and information queries, IsFrameAvailable and the track tags
// take no lock; every other operation takes the player's own lock. The
// notification callback is called from the thread that caused the event.

#include "RovaFileReader.h"
#include "RovaPlayerAudioControl.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"
#include "platform/win/Records.h"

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

using RovaPlayerOpenFlags = UINT;

struct RovaFileOpenStatusInfo;
// A negative answer asks the open to stop.
using OpenFileStatusCallback = INT (*)(RovaFileOpenStatusInfo* status, INT64 context);

// Track and file indexes are 0-based; E_INVALIDARG for a track that is
// negative or not below the track count. Frames are timeline frames.
struct IRovaTimeLineFilePlayer : IUnknown {
  virtual HRESULT AddFile(INT track, INT64 position, const wchar_t* path, void* userPointer, UINT64 userValue) = 0;
  virtual HRESULT OpenFiles(OpenFileStatusCallback callback, INT64 context, RovaPlayerOpenFlags flags,
                            platform::Event* cancel) = 0;
  virtual HRESULT CreatePreview() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetTrackCount(INT* count) = 0;
  virtual HRESULT GetFileCount(INT track, INT* count) = 0;
  // Every out argument may be null; the file spans [start, end) and the
  // reader comes with a reference added.
  virtual HRESULT GetFileInfo(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                              UINT64* userValue) = 0;
  virtual HRESULT SetParentWindow(HWND window) = 0;
  virtual HRESULT SetPreviewPosition(INT x, INT y, INT width, INT height) = 0;
  virtual HRESULT GetPreviewWindowRect(RECT* rect) = 0;
  virtual HRESULT SetNotifyCallback(PlayerNotifyCallback callback, void* context) = 0;
  virtual HRESULT SetMode(PlayerMode mode) = 0;
  virtual HRESULT GetMode(INT* mode) = 0;
  virtual HRESULT SetPlaySpeed(PlaySpeedCode code) = 0;
  virtual HRESULT GetPlaySpeed(PlaySpeedCode* code) = 0;
  virtual HRESULT Play() = 0;
  virtual HRESULT PlayPause(INT toggle) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetPlayState(PlayState* state) = 0;
  virtual HRESULT SetCurrentFrame(INT frame, INT flags) = 0;
  virtual HRESULT GetCurrentFrame(INT* frame) = 0;
  virtual HRESULT SelectSingleTrack(INT track) = 0;
  virtual INT GetFirstSelectedTrack() = 0;
  virtual HRESULT GetTrackFrame(INT track, INT frame, UINT fourCC, IRovaVideoFrame** out) = 0;
  virtual HRESULT GetComposedFrame(INT frame, UINT fourCC, IRovaVideoFrame** out) = 0;
  // E_FAIL before the files are open.
  virtual HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) = 0;
  virtual HRESULT GetTotalFrameCount(INT* count) = 0;
  virtual HRESULT SetLayout(INT layout) = 0;
  virtual INT GetLayout() = 0;
  virtual HRESULT TrackFromPoint(INT x, INT y, INT* track) = 0;
  virtual HRESULT Set3DMode(INT track, INT mode) = 0;
  virtual INT Get3DMode(INT track) = 0;
  virtual HRESULT SetAudioTrack(INT track) = 0;
  virtual INT GetAudioTrack() = 0;
  virtual HRESULT GetAudioLevel(INT channel, double* level, double* peak) = 0;
  virtual INT IsFrameAvailable(INT track, INT frame) = 0;
  virtual HRESULT SetTrackCount(INT count) = 0;
  // The host's value of a track; the open flow keeps the track's ID there.
  virtual HRESULT SetTrackTag(INT track, UINT64 value) = 0;
  virtual HRESULT GetTrackTag(INT track, UINT64* value) = 0;

 protected:
  ~IRovaTimeLineFilePlayer() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineFilePlayer, "19E2E3C1-51CE-4D3D-90B5-1EBC426E4D42");
