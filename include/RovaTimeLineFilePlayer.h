#pragma once
// The timeline player's shared types: play speeds, states, modes, the
// notifications it sends and its list of IN/OUT pairs. Frame numbers, IN
// and OUT are timeline frames; a pair covers IN to OUT - 1.
// Threads: the player's interfaces may be called from any thread; the
// notification callback is called from the thread that caused the event.

#include "RovaFileReader.h"
#include "RovaLogger.h"
#include "RovaPlayerAudioControl.h"
#include "platform/com/Export.h"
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
  // value: a frame whose picture could not be read from its file. The
  // screen keeps the picture shown before it, and a playing player pauses.
  PlayerNotify_ReadFailed = 10,
};

using PlayerNotifyCallback = void (*)(UINT code, INT64 value, void* context);

// The player's IN/OUT pairs, in the order added.
struct IRovaPlayerInOutSelect : IUnknown {
  // The pair is kept as given, even with in >= out.
  virtual HRESULT AddInOut(INT in, INT out) noexcept = 0;
  // E_INVALIDARG for an index outside the list.
  [[nodiscard]] virtual HRESULT RemoveInOutAt(INT index) noexcept = 0;
  // Removes every pair equal to (in, out).
  [[nodiscard]] virtual HRESULT RemoveInOut(INT in, INT out) noexcept = 0;
  virtual INT GetInOutCount() noexcept = 0;
  // E_INVALIDARG for an index outside the list; either output may be null.
  [[nodiscard]] virtual HRESULT GetInOut(INT index, INT* in, INT* out) noexcept = 0;
  virtual HRESULT ClearInOut() noexcept = 0;

 protected:
  ~IRovaPlayerInOutSelect() = default;
};
PLATFORM_INTERFACE_ID(IRovaPlayerInOutSelect, "E5EEB5C9-AE25-44E7-A421-3D56E4CE9EE0");

// Flags of OpenFiles.
enum RovaPlayerOpenFlags : UINT {
  RovaPlayerOpen_TrackDevices = 0x1,
  RovaPlayerOpen_PresentInStep = 0x2,
  RovaPlayerOpen_ForceP010 = 0x8,
  RovaPlayerOpen_NvdecTrack0 = 0x10,
  RovaPlayerOpen_QuickSyncTrack0 = 0x100,
  RovaPlayerOpen_ReaderFlag8 = 0x1000,
  RovaPlayerOpen_ReaderFlag4 = 0x2000,
  RovaPlayerOpen_DummyOnFailure = 0x4000,
  RovaPlayerOpen_ReaderFlag20 = 0x8000,
  RovaPlayerOpen_ReaderFlag80 = 0x10000,
  RovaPlayerOpen_ReaderFlag100 = 0x20000,
  RovaPlayerOpen_ReaderFlag200 = 0x40000,
  RovaPlayerOpen_ReaderFlag800 = 0x80000,
  RovaPlayerOpen_AmdTrack0 = 0x100000,
  RovaPlayerOpen_PreferLowestRate = 0x1000000,
  RovaPlayerOpen_ReaderFlag1000 = 0x2000000,
};

// What the open reports about each file.
enum RovaFileOpenStatus : INT {
  ParseStart = 1,
  ParseDone = 2,
  ParseError = 3,
  FormatCheck = 4,
  FormatMatch = 5,
  FormatNotMatch = 6,
};

// Lives for the duration of the callback only.
struct RovaFileOpenStatusInfo {
  INT status;
  INT64 reserved0;
  // Counts over all tracks, track 0's files first, in the order added.
  INT fileIndex;
  // The proxy's path while a proxied file is parsed.
  const wchar_t* path;
  void* userPointer;
  INT64 reserved1[4];
};

// A negative answer asks the open to stop.
using OpenFileStatusCallback = INT (*)(RovaFileOpenStatusInfo* info, UINT64 context);

// Up to four tracks of movie files on one timeline. Tracks and files are
// numbered from 0; positions of added files are 27 MHz ticks, -1 placing a
// file right after the previous one of its track.
struct IRovaTimeLineFilePlayer : IUnknown {
  // Call before OpenFiles.
  [[nodiscard]] virtual HRESULT AddFile(INT track, INT64 position, const wchar_t* path, void* userPointer,
                                        UINT64 userValue) noexcept = 0;
  // cancel: signalled to stop the open; may be null.
  [[nodiscard]] virtual HRESULT OpenFiles(OpenFileStatusCallback callback, UINT64 context, UINT flags,
                                          platform::Event* cancel) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreatePreview() noexcept = 0;
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTrackCount(INT* count) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFileCount(INT track, INT* count) noexcept = 0;
  // Start and end are timeline frames, end exclusive; every output may be null.
  [[nodiscard]] virtual HRESULT GetFileInfo(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                                            UINT64* userValue) noexcept = 0;
  virtual HRESULT SetParentWindow(HWND parent) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPreviewPosition(INT x, INT y, INT width, INT height) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPreviewWindowRect(RECT* rect) noexcept = 0;
  virtual HRESULT SetNotifyCallback(PlayerNotifyCallback callback, void* context) noexcept = 0;
  virtual HRESULT SetMode(INT mode) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMode(INT* mode) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPlaySpeed(INT code) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPlaySpeed(INT* code) noexcept = 0;
  [[nodiscard]] virtual HRESULT Play() noexcept = 0;
  [[nodiscard]] virtual HRESULT PlayPause(INT allowResume) noexcept = 0;
  [[nodiscard]] virtual HRESULT Stop() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPlayState(PlayState* state) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetCurrentFrame(INT frame, INT flags) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCurrentFrame(INT* frame) noexcept = 0;
  [[nodiscard]] virtual HRESULT SelectSingleTrack(INT track) noexcept = 0;
  virtual INT GetFirstSelectedTrack() noexcept = 0;
  // fourCC 0: the track's own format.
  [[nodiscard]] virtual HRESULT GetTrackFrame(INT track, INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetComposedFrame(INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTotalFrameCount(INT* count) noexcept = 0;
  virtual HRESULT SetLayout(INT code) noexcept = 0;
  virtual INT GetLayout() noexcept = 0;
  [[nodiscard]] virtual HRESULT TrackFromPoint(INT x, INT y, INT* track) noexcept = 0;
  [[nodiscard]] virtual HRESULT Set3DMode(INT track, INT mode) noexcept = 0;
  virtual INT Get3DMode(INT track) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioTrack(INT track) noexcept = 0;
  virtual INT GetAudioTrack() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioLevel(INT channel, double* level, double* peak) noexcept = 0;
  virtual INT IsFrameAvailable(INT track, INT frame) noexcept = 0;
  // Below 5; used by the next OpenFiles.
  [[nodiscard]] virtual HRESULT SetTrackCount(INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTrackTag(INT track, UINT64 value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTrackTag(INT track, UINT64* value) noexcept = 0;

  // The windows' names for two of the operations above; they take no slot.
  // The main track is the one heard; the picture redraws at the position.
  HRESULT SetMainTrack(INT track) { return SetAudioTrack(track); }
  // The tag as the 32-bit track ID the open flow stores in it; tag is left
  // alone on failure.
  HRESULT GetFileTag(INT track, INT* tag) {
    if (!tag) return E_POINTER;
    UINT64 value = 0;
    const HRESULT hr = GetTrackTag(track, &value);
    if (SUCCEEDED(hr)) *tag = static_cast<INT>(value);
    return hr;
  }

 protected:
  ~IRovaTimeLineFilePlayer() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineFilePlayer, "19E2E3C1-51CE-4D3D-90B5-1EBC426E4D42");

struct IRovaTimeLineFilePlayer2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetFileInfoAtFrame(INT track, INT frame, INT* start, INT* end, IRovaFileReader** reader,
                                                   UINT64* userValue) noexcept = 0;

 protected:
  ~IRovaTimeLineFilePlayer2() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineFilePlayer2, "27C43C9D-A93F-493B-8E94-54A1BBD9B0E8");

struct IRovaTimeLineFilePlayer3 : IUnknown {
  // The timeline lasts at least this many 27 MHz ticks.
  virtual HRESULT SetMinimumDuration(INT64 ticks) noexcept = 0;

 protected:
  ~IRovaTimeLineFilePlayer3() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineFilePlayer3, "2DAB3072-20CC-493C-A2AD-8B3BA14CBD66");

// Files played through a section of themselves.
struct IRovaTimeLineFilePlayer4 : IUnknown {
  [[nodiscard]] virtual HRESULT AddFileSection64(INT track, INT64 position, INT64 startTicks, INT64 lengthTicks,
                                                 const wchar_t* path, void* userPointer, UINT64 userValue) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddFileSection32(INT track, INT64 position, INT startFrame, INT frameCount,
                                                 const wchar_t* path, void* userPointer, UINT64 userValue) noexcept = 0;

 protected:
  ~IRovaTimeLineFilePlayer4() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineFilePlayer4, "31AD302D-F566-40B0-8CD5-3CD17F962163");

// Format codes the readers opened afterwards accept.
struct IRovaTimeLineFilePlayer5 : IUnknown {
  [[nodiscard]] virtual HRESULT AddAllowedVideoFormats(const INT* codes, INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddAllowedAudioFormats(const INT* codes, INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddAllowedContainerFormats(const INT* codes, INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearAllowedVideoFormats() noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearAllowedAudioFormats() noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearAllowedContainerFormats() noexcept = 0;

 protected:
  ~IRovaTimeLineFilePlayer5() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineFilePlayer5, "14E5CD61-FF67-4183-82A1-E5119517D940");

struct IRovaPlayerTrackSelection : IUnknown {
  // S_FALSE when already selected.
  [[nodiscard]] virtual HRESULT SelectTrack(INT track) noexcept = 0;
  // S_FALSE for the only selected track or one not selected.
  [[nodiscard]] virtual HRESULT DeselectTrack(INT track) noexcept = 0;
  virtual INT GetSelectedTrackCount() noexcept = 0;
  // The track at position index, position 0 past the end; -1 when none is selected.
  virtual INT GetSelectedTrack(INT index) noexcept = 0;

 protected:
  ~IRovaPlayerTrackSelection() = default;
};
PLATFORM_INTERFACE_ID(IRovaPlayerTrackSelection, "E5C5EC9F-5F9E-4BF6-9964-13BB14769696");

// A file read from a smaller copy of itself.
struct IRovaTimeLineProxyFilePlayer : IUnknown {
  [[nodiscard]] virtual HRESULT AddFileWithProxy(INT track, INT64 position, const wchar_t* path, void* userPointer,
                                                 UINT64 userValue, const wchar_t* proxyPath) noexcept = 0;

 protected:
  ~IRovaTimeLineProxyFilePlayer() = default;
};
PLATFORM_INTERFACE_ID(IRovaTimeLineProxyFilePlayer, "8612F3F2-965F-437A-9710-70BD03280E2E");

// Per-track preview settings, kept for tracks 0 to 3 and applied when the
// preview is made.
struct IRovaPlayerPreviewControl : IUnknown {
  [[nodiscard]] virtual HRESULT SetTrackAspect(INT track, INT mode) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTrackDeinterlace(INT track, INT code) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTrackPauseField(INT track, INT code) noexcept = 0;

 protected:
  ~IRovaPlayerPreviewControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaPlayerPreviewControl, "F8D8B6E0-4CB2-40A6-8553-EF2ADD98F8D2");

struct IRovaPlayerPreviewControl2 : IUnknown {
  [[nodiscard]] virtual HRESULT SetTrackRotation(INT track, INT degrees) noexcept = 0;
  virtual INT GetTrackRotation(INT track) noexcept = 0;

 protected:
  ~IRovaPlayerPreviewControl2() = default;
};
PLATFORM_INTERFACE_ID(IRovaPlayerPreviewControl2, "138168BC-80C8-440A-8001-F94184EFC43C");

// The engine's only export; the logger may be null.
PLATFORM_EXPORT HRESULT CreateRovaTimeLineFilePlayer(IRovaTimeLineFilePlayer** out, IRovaLogger* logger);
