#pragma once
// The DXVA2 renderer: each picture is copied into a DXVA2 surface by the
// colour converter, and a video processor of a Direct3D 9Ex device of its
// own scales, deinterlaces and converts it into the back buffer. Earlier
// pictures stay queued as the processor's past references.

#include <deque>
#include <memory>
#include <vector>

#include "RovaTool/renderers/CRovaRendererModes.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/Dxva2.h"

class CDxva2Renderer final : public CRovaRendererModes {
 public:
  [[nodiscard]] static HRESULT Create(IRovaRenderer** out, IRovaLogger* logger, HWND window,
                                      IRovaVideoInfo* trackFormat, INT deinterlaceCode, INT pauseFieldCode, INT flags);

  CDxva2Renderer(IRovaLogger* logger, HWND window, INT deinterlaceCode, INT pauseFieldCode);

  HRESULT RenderFrame(IRovaVideoFrame* frame, UINT repeated, UINT insetPixels) noexcept override;

  // One uploaded picture and the sample that shows it.
  struct SAMPLE_RESERVOIR {
    platform::ComPtr<IDirect3DSurface9> surface;
    DXVA2_VideoSample sample{};
  };

 private:
  struct DestroyConverter {
    void operator()(platform::codecsdk::UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
  };
  enum Converter { kSystemUpload, kTextureUpload, kResize };

  [[nodiscard]] HRESULT Initialize(IRovaVideoInfo* trackFormat, INT flags);
  [[nodiscard]] HRESULT CreateDevice(INT flags);
  [[nodiscard]] HRESULT CreateVideoProcessor();
  [[nodiscard]] HRESULT CreateDxvaVideoProcessor(const DXVA2_VideoDesc& desc, REFGUID device);
  [[nodiscard]] HRESULT ConfigureVideoSample(IRovaVideoFrame* frame, UINT insetPixels, SAMPLE_RESERVOIR& reservoir,
                                             DXVA2_VideoProcessBltParams& parameters);
  [[nodiscard]] HRESULT CopyToSurface(IRovaVideoFrame* frame, SAMPLE_RESERVOIR& reservoir);
  [[nodiscard]] HRESULT BlitAndPresent(std::shared_ptr<SAMPLE_RESERVOIR> current,
                                       DXVA2_VideoProcessBltParams& parameters);
  [[nodiscard]] HRESULT PresentOnce(const std::vector<DXVA2_VideoSample>& samples,
                                    const DXVA2_VideoProcessBltParams& parameters);
  [[nodiscard]] HRESULT EnsureRotationTarget();
  void Enqueue(std::shared_ptr<SAMPLE_RESERVOIR> reservoir);
  void ForgetPictures();
  platform::ComPtr<IRovaVideoFrame> Resized(IRovaVideoFrame* frame);
  DXVA2_ExtendedFormat SampleFormatOfTrack() const;

  const CRovaLog log_;
  const HWND window_;
  platform::ComPtr<IRovaVideoInfo> trackFormat_;  // the renderer's own clone
  const INT deinterlaceCode_;                     // as created; later changes are only stored
  CMcDebugCallbackBridge bridge_;                 // outlives the converters it serves
  std::unique_ptr<platform::codecsdk::UccConverter, DestroyConverter> converters_[3];
  platform::ComPtr<IDirect3D9Ex> direct3D_;
  platform::ComPtr<IDirect3DDevice9Ex> device_;
  D3DCAPS9 caps_{};
  platform::ComPtr<IDirectXVideoProcessorService> service_;
  platform::ComPtr<IDirectXVideoProcessor> processor_;
  DXVA2_VideoProcessorCaps processorCaps_{};
  DXVA2_ProcAmpValues procAmp_{};
  std::deque<std::shared_ptr<SAMPLE_RESERVOIR>> queue_;
  std::deque<platform::ComPtr<IDirect3DSurface9>> surfaceCache_;
  INT64 frameCounter_ = 0;
  platform::ComPtr<IDirect3DTexture9> rotationTexture_;
  platform::ComPtr<IDirect3DSurface9> rotationSurface_;
  UINT rotationWidth_ = 0;
  UINT rotationHeight_ = 0;
  INT64 windowWidth_ = 0;
  INT64 windowHeight_ = 0;
  UINT insetPixels_ = 0;
  platform::ComPtr<IRovaVideoFrame> blackFrame_;
};
