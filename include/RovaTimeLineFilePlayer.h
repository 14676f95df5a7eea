#pragma once
// The timeline player: up to four tracks of movie files played side by side
// on one timeline. The player core's windows and models reach it only
// through this interface by slot: the order of its operations is a contract.
//
// Threads: AddFile, the count and information queries, IsFrameAvailable and
// the track tags take no lock; every other operation takes the player's own
// lock, so the object may be called from several threads.

#include "RovaFileReader.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"
#include "platform/win/Records.h"

// Play speed codes: 1 forward 1x, 2 reverse 1x, 100-103 forward 1/2 to 1/16,
// 200-203 forward 2x to 16x, 250 forward 1.5x, 300-303 reverse 1/2 to 1/16,
// 400-403 reverse 2x to 16x, 450 reverse 1.5x.
using PlaySpeedCode = INT;
// 1 playing, 2 paused, 3 stopped.
using PlayState = INT;
// Option bits: 0x1 loop, 0x2 pause on seek, 0x4 decode flag, 0x8 play the
// IN/OUT segments, 0x10 keep the level meter's history.
using PlayerMode = INT;
using RovaPlayerOpenFlags = UINT;

// Called from the thread that caused the event (code 1 started to 9 OUT reached).
using PlayerNotifyCallback = void (*)(UINT code, INT64 value, void* context);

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
