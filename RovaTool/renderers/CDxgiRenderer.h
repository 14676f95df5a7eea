#pragma once
// The Direct3D 11 renderer, the preferred one of a track window: pictures
// are uploaded (or copied on the GPU) into textures of the renderer's
// device, and the video processor scales, deinterlaces, converts and turns
// them into the back buffer of a flip-model swap chain on the window. On an
// HDR display BT.2020 content becomes 10-bit PQ with HDR10 metadata.
// Earlier and later pictures stay queued as the processor's references, so
// the shown picture lags the newest by the processor's future count.

#include <deque>
#include <list>
#include <memory>

#include "RovaTool/renderers/CRovaRendererModes.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/DxgiFactory.h"
#include "platform/gfx/HostTextureBorrowing.h"

class CDxgiRenderer final : public CRovaRendererModes {
 public:
  // device may be null: the renderer then makes its own.
  [[nodiscard]] static HRESULT Create(IRovaRenderer** out, IRovaLogger* logger, ID3D11Device* device, HWND window,
                                      IRovaVideoInfo* trackFormat, INT deinterlaceCode, INT pauseFieldCode, INT flags);

  CDxgiRenderer(IRovaLogger* logger, ID3D11Device* device, HWND window, IRovaVideoInfo* trackFormat,
                INT deinterlaceCode, INT pauseFieldCode, INT flags);
  ~CDxgiRenderer() override;

  HRESULT RenderFrame(IRovaVideoFrame* frame, UINT repeated, UINT insetPixels) noexcept override;

  // One shown picture: the processor's input texture, its view and the
  // picture's format. A borrowed texture reads the frame's own memory.
  struct VIEW_RESERVOIR {
    platform::ComPtr<ID3D11Texture2D> texture;
    platform::ComPtr<ID3D11VideoProcessorInputView> inputView;
    platform::ComPtr<IRovaVideoInfo> format;
    bool borrowed = false;
  };
  // A cached input view and the description of the texture it was made for.
  struct INPUTVIEW_DESC {
    D3D11_TEXTURE2D_DESC desc;
    platform::ComPtr<ID3D11VideoProcessorInputView> inputView;
  };

 private:
  struct DestroyConverter {
    void operator()(platform::codecsdk::UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
  };

  [[nodiscard]] HRESULT Initialize();
  [[nodiscard]] HRESULT CreateDevice();
  [[nodiscard]] HRESULT CheckHdrSupport();
  [[nodiscard]] HRESULT CreateSwapChain();
  [[nodiscard]] HRESULT CreateVideoProcessor();
  platform::ComPtr<IRovaVideoFrame> ConvertFrame(IRovaVideoFrame* frame);
  [[nodiscard]] HRESULT ToUploadableFormat(platform::ComPtr<IRovaVideoFrame>& frame);
  [[nodiscard]] HRESULT GetInputView(IRovaVideoFrame* frame, VIEW_RESERVOIR& reservoir);
  [[nodiscard]] HRESULT UploadSystemMemoryFrame(IRovaVideoFrame* frame, VIEW_RESERVOIR& reservoir);
  [[nodiscard]] HRESULT CopyTexture(ID3D11Texture2D* source, VIEW_RESERVOIR& reservoir);
  platform::ComPtr<ID3D11Texture2D> TakeCachedTexture(const D3D11_TEXTURE2D_DESC& wanted);
  [[nodiscard]] HRESULT MakeInputView(VIEW_RESERVOIR& reservoir);
  void BltAndPresent(const std::shared_ptr<VIEW_RESERVOIR>& reservoir, UINT insetPixels, INT64 width, INT64 height);
  void SetStreamState(const VIEW_RESERVOIR& reservoir, bool progressive, INT fieldOrder, UINT insetPixels, INT64 width,
                      INT64 height);
  void SetColourSpaces(IRovaVideoInfo* format);
  [[nodiscard]] HRESULT Blt(const VIEW_RESERVOIR& reservoir, UINT outputIndex, UINT frameNumber);
  [[nodiscard]] HRESULT Present();
  void Enqueue(std::shared_ptr<VIEW_RESERVOIR> reservoir);
  void RetireOldestPicture();

  const CRovaLog log_;
  const HWND window_;
  const platform::ComPtr<IRovaVideoInfo> trackFormat_;
  const BOOL vsync_;
  const BOOL forceConvert_;
  const platform::ComPtr<ID3D11Device> externalDevice_;
  platform::ComPtr<ID3D11Device> device_;
  platform::ComPtr<IHostTextureBorrowing> borrowing_;
  platform::ComPtr<ID3D11DeviceContext> immediateContext_;
  platform::ComPtr<ID3D11VideoDevice> videoDevice_;
  platform::ComPtr<ID3D11VideoContext> videoContext_;
  platform::ComPtr<ID3D11VideoProcessorEnumerator> enumerator_;
  platform::ComPtr<ID3D11VideoProcessor> videoProcessor_;
  D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS rateConversionCaps_{};
  platform::ComPtr<IDXGISwapChain1> swapChain_;
  platform::ComPtr<ID3D11VideoProcessorOutputView> outputView_;
  std::unique_ptr<DXGI_OUTPUT_DESC1> outputDesc_;
  BOOL hdr_ = FALSE;
  BOOL tenBit_ = FALSE;
  BOOL hlgConversionSupported_ = FALSE;
  BOOL nvidiaAdapter_ = FALSE;
  BOOL intelAdapter_ = FALSE;
  std::deque<std::shared_ptr<VIEW_RESERVOIR>> pictureQueue_;
  std::list<std::shared_ptr<INPUTVIEW_DESC>> viewCache_;
  std::list<platform::ComPtr<ID3D11Texture2D>> textureCache_;
  UINT64 frameCounter_ = 0;
  platform::ComPtr<IRovaVideoFrame> blackFrame_;
  CMcDebugCallbackBridge bridge_;  // outlives the converter it serves
  std::unique_ptr<platform::codecsdk::UccConverter, DestroyConverter> converter_;
};
