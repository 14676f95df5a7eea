/*
 * Joins the common frame state in CRovaVideoFrame with a buffer of system memory and shows both
 * through one COM object. Frames come from Create, which allocates for the given format; the bare
 * constructor leaves the frame without record and buffer.
 */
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

  HRESULT Clone(IRovaVideoFrame** out, INT copyPixels) noexcept override;
  HRESULT CopyTo(IRovaVideoFrame* destination) noexcept override;

  HRESULT Allocate(UINT fourCC, INT width, INT height) noexcept override;
  INT GetBufferSize() noexcept override;
  BYTE* GetBufferPointer() noexcept override;
  INT GetPlaneCount() noexcept override;
  HRESULT GetPlanePointer(INT plane, BYTE** pointer) noexcept override;
  HRESULT GetPlaneLayout(INT plane, INT* width, INT* stride, INT* height) noexcept override;
  HRESULT ExchangeBuffer(IRovaBuffer* buffer, IRovaBuffer** previous) noexcept override;
  HRESULT GetBuffer(IRovaBuffer** out) noexcept override;

  HRESULT Lock(BYTE** pointer, INT* pitch) noexcept override;
  HRESULT Unlock() noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;
  // Runs Allocate with the values of the format record, for Create and for the base class's
  // ChangeFormat.
  HRESULT RecreateStorage() override;

 private:
  // The row distance set by the last Allocate that knew the FourCC; ExchangeBuffer leaves it
  // alone.
  INT stride_ = 0;
  // Null after ExchangeBuffer was given null, and possibly larger than the format needs.
  platform::ComPtr<IRovaBuffer> buffer_;
};
