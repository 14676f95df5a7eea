#pragma once

#include "RovaTool/frames/CRovaVideoFrame.h"

class CRovaSystemMemoryVideoFrame final : public CRovaVideoFrame,
                                          public IRovaSystemMemoryVideoFrame,
                                          public IRovaRawVideoBuffer {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoFrame** out, IRovaVideoInfo* format, IRovaLogger* logger);

  explicit CRovaSystemMemoryVideoFrame(IRovaLogger* logger);

  // One identity for every face of the frame.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return CRovaVideoFrame::QueryInterface(iid, out); }
  ULONG AddRef() noexcept override { return CRovaVideoFrame::AddRef(); }
  ULONG Release() noexcept override { return CRovaVideoFrame::Release(); }

  HRESULT Clone(IRovaVideoFrame** out, INT copyPixels) override;
  HRESULT CopyTo(IRovaVideoFrame* destination) override;

  HRESULT Allocate(UINT fourCC, INT width, INT height) override;
  INT GetBufferSize() override;
  BYTE* GetBufferPointer() override;
  INT GetPlaneCount() override;
  HRESULT GetPlanePointer(INT plane, BYTE** pointer) override;
  HRESULT GetPlaneLayout(INT plane, INT* width, INT* stride, INT* height) override;
  HRESULT ExchangeBuffer(IRovaBuffer* buffer, IRovaBuffer** previous) override;
  HRESULT GetBuffer(IRovaBuffer** out) override;

  HRESULT Lock(BYTE** pointer, INT* pitch) override;
  HRESULT Unlock() override;

 protected:
  void* FindInterface(REFIID iid) override;
  HRESULT RecreateStorage() override;

 private:
  INT stride_ = 0;
  platform::ComPtr<IRovaBuffer> buffer_;
};
