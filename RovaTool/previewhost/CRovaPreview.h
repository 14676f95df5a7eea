#pragma once
// The preview host (include/RovaPreview.h): the preview window, one track
// window per track placed by the layout code, the per-track settings of the
// control faces and the "PreviewThread" that feeds the track windows.

#include <QPointer>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "RovaPreview.h"
#include "RovaTool/preview/CTrackWnd.h"
#include "RovaTool/preview/TrackRendererChoice.h"
#include "RovaTool/previewhost/CPreviewThread.h"
#include "RovaTool/previewhost/CPreviewWnd.h"
#include "RovaTool/previewhost/PreviewLayout.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaPreview final : public platform::ComObject<IRovaPreview, IRovaPreviewFieldControl> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaPreview** out, INT flags, IRovaLogger* logger);
  // The same with the given renderers for the track windows.
  [[nodiscard]] static HRESULT Create(IRovaPreview** out, INT flags, IRovaLogger* logger,
                                      TrackRendererCreators renderers);

  CRovaPreview(INT flags, IRovaLogger* logger, TrackRendererCreators renderers);
  ~CRovaPreview() override;

  HRESULT SetParentWindow(HWND parent) noexcept override;
  HRESULT GetWindowRect(RECT* rect) noexcept override;
  HRESULT GetTrackRect(INT capacity, RECT* rects, INT* count) noexcept override;
  HRESULT TrackFromPoint(INT x, INT y, INT* track) noexcept override;
  HRESULT SetWindowPosition(INT x, INT y, INT width, INT height, INT keepAspect) noexcept override;
  HRESULT CreatePreviewParentWindow(INT count, RovaPreviewTrackParam* params, IRovaPreviewVideoCallback* source,
                                    void* data) noexcept override;
  HRESULT DestroyWindows() noexcept override;
  HRESULT StartThread() noexcept override;
  HRESULT StopThread() noexcept override;
  HRESULT SetLayout(INT code) noexcept override;
  INT GetLayout() noexcept override;

  HRESULT SetA(INT track, INT code) noexcept override;
  INT GetA(INT track) noexcept override;
  HRESULT SetB(INT track, INT code) noexcept override;
  INT GetB(INT track) noexcept override;

  // The preview window, null when none exists.
  QWidget* Window() const { return window_.data(); }

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  // The faces whose operations share names answer through small objects
  // that count on the preview.
  template <typename Interface>
  class Face : public Interface {
   public:
    explicit Face(CRovaPreview& preview) : preview_(preview) {}
    HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return preview_.QueryInterface(iid, out); }
    ULONG AddRef() noexcept override { return preview_.AddRef(); }
    ULONG Release() noexcept override { return preview_.Release(); }

   protected:
    CRovaPreview& preview_;
  };
  class AspectFace final : public Face<IRovaPreviewAspectControl> {
   public:
    using Face::Face;
    HRESULT Set(INT track, INT value) noexcept override;
    INT Get(INT track) noexcept override;
  };
  class ThreeDFace final : public Face<IRovaPreview3DControl> {
   public:
    using Face::Face;
    HRESULT Set(INT track, INT mode) noexcept override;
    INT Get(INT track) noexcept override;
  };
  class RotationFace final : public Face<IRovaPreviewRotationControl> {
   public:
    using Face::Face;
    HRESULT Set(INT track, INT degrees) noexcept override;
    INT Get(INT track) noexcept override;
  };

  static bool IsSlot(INT track) noexcept { return track >= 0 && track < kPreviewMaxTracks; }
  // The renderer of track window track, null when there is none.
  IRovaRenderer* RendererOf(INT track) noexcept;
  // The window's size, from its last noted place.
  [[nodiscard]] bool WindowSize(LONG* width, LONG* height);
  void PlaceTracks();
  void FillTracksBlack();

  const CRovaLog log_;
  const INT flags_;
  const TrackRendererCreators renderers_;
  CCritSec lock_;
  QPointer<CPreviewWnd> window_;
  platform::ComPtr<IRovaVideoInfo> referenceFormat_;
  std::vector<std::unique_ptr<CTrackWnd>> tracks_;
  std::atomic<INT> trackCount_{0};
  std::array<std::atomic<INT>, kPreviewMaxTracks> aspect_{};
  std::array<std::atomic<INT>, kPreviewMaxTracks> deinterlace_{};
  std::array<std::atomic<INT>, kPreviewMaxTracks> pauseField_{};
  std::atomic<INT> layout_{0};
  platform::ComPtr<IRovaPreviewVideoCallback> source_;
  void* data_ = nullptr;
  CPreviewThread thread_;

  AspectFace aspectFace_{*this};
  ThreeDFace threeDFace_{*this};
  RotationFace rotationFace_{*this};
};
