/*
 * Gives each method of the player interface a body, so that a test double derived from it compiles
 * with only the overrides its test needs. A call the double does not override lands here and
 * changes nothing: methods returning HRESULT report failure, and those returning INT give 0. The
 * stub holds no state, so calls may come in any order and setters have no effect on later getters.
 */
#pragma once
// The timeline player's main interface with every call answered E_NOTIMPL,
// or 0 where a call answers a number, for the test doubles that write only
// the calls their tests make. A double lists the further interfaces it
// implements itself.

#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComObject.h"

// More is passed on to ComObject beside the player interface and may be empty, as in
// TimeLinePlayerStub<>. Only the player's methods get bodies here; those of the interfaces in More
// are left to the double.
template <typename... More>
class TimeLinePlayerStub : public platform::ComObject<IRovaTimeLineFilePlayer, More...> {
 public:
  // Because of override, a signature changed in the interface stops the build here instead of
  // leaving a method that is never called. None of the methods is final, so a double can replace
  // each one.
  HRESULT AddFile(INT, INT64, const wchar_t*, void*, UINT64) noexcept override { return E_NOTIMPL; }
  HRESULT OpenFiles(OpenFileStatusCallback, UINT64, UINT, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT CreatePreview() noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return E_NOTIMPL; }
  // Output parameters stay unwritten here and in the other getters that fail, so a caller must
  // test the result before reading them. A count set to 5 beforehand is still 5 after the call.
  HRESULT GetTrackCount(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetFileCount(INT, INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetFileInfo(INT, INT, INT*, INT*, IRovaFileReader**, UINT64*) noexcept override { return E_NOTIMPL; }
  HRESULT SetParentWindow(HWND) noexcept override { return E_NOTIMPL; }
  HRESULT SetPreviewPosition(INT, INT, INT, INT) noexcept override { return E_NOTIMPL; }
  HRESULT GetPreviewWindowRect(RECT*) noexcept override { return E_NOTIMPL; }
  HRESULT SetNotifyCallback(PlayerNotifyCallback, void*) noexcept override { return E_NOTIMPL; }
  HRESULT SetMode(INT) noexcept override { return E_NOTIMPL; }
  HRESULT GetMode(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT SetPlaySpeed(INT) noexcept override { return E_NOTIMPL; }
  HRESULT GetPlaySpeed(INT*) noexcept override { return E_NOTIMPL; }
  // E_NOTIMPL is a failure code, so FAILED is true for it. A double that overrides Play alone
  // still gets this failure from Stop and PlayPause.
  HRESULT Play() noexcept override { return E_NOTIMPL; }
  HRESULT PlayPause(INT) noexcept override { return E_NOTIMPL; }
  HRESULT Stop() noexcept override { return E_NOTIMPL; }
  HRESULT GetPlayState(PlayState*) noexcept override { return E_NOTIMPL; }
  HRESULT SetCurrentFrame(INT, INT) noexcept override { return E_NOTIMPL; }
  HRESULT GetCurrentFrame(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT SelectSingleTrack(INT) noexcept override { return E_NOTIMPL; }
  // The INT return has no separate error code, so a caller cannot tell this 0 from a real answer
  // of 0. A test that depends on the value needs its own override.
  INT GetFirstSelectedTrack() noexcept override { return 0; }
  HRESULT GetTrackFrame(INT, INT, UINT, IRovaVideoFrame**) noexcept override { return E_NOTIMPL; }
  HRESULT GetComposedFrame(INT, UINT, IRovaVideoFrame**) noexcept override { return E_NOTIMPL; }
  HRESULT GetOutputVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrameCount(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT SetLayout(INT) noexcept override { return E_NOTIMPL; }
  INT GetLayout() noexcept override { return 0; }
  HRESULT TrackFromPoint(INT, INT, INT*) noexcept override { return E_NOTIMPL; }
  HRESULT Set3DMode(INT, INT) noexcept override { return E_NOTIMPL; }
  INT Get3DMode(INT) noexcept override { return 0; }
  HRESULT SetAudioTrack(INT) noexcept override { return E_NOTIMPL; }
  INT GetAudioTrack() noexcept override { return 0; }
  HRESULT GetAudioLevel(INT, double*, double*) noexcept override { return E_NOTIMPL; }
  // Tested as a condition, this 0 is false for each track and frame, so code that polls until a
  // frame is available would not finish without an override.
  INT IsFrameAvailable(INT, INT) noexcept override { return 0; }
  HRESULT SetTrackCount(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetTrackTag(INT, UINT64) noexcept override { return E_NOTIMPL; }
  HRESULT GetTrackTag(INT, UINT64*) noexcept override { return E_NOTIMPL; }
};
