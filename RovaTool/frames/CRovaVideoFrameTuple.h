#pragma once

#include <vector>

#include "RovaImageOverlay.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaVideoFrameTuple final : public platform::ComObject<IRovaVideoFrameTuple> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoFrameTuple** out, INT count, IRovaVideoFrame** frames,
                                      IRovaLogger* logger);

  explicit CRovaVideoFrameTuple(IRovaLogger* logger);

  INT GetCount() noexcept override;
  HRESULT GetAt(INT index, IRovaVideoFrame** out) noexcept override;
  UINT64 GetTag() noexcept override;
  HRESULT SetTag(UINT64 tag) noexcept override;

 private:
  [[nodiscard]] HRESULT Initialise(INT count, IRovaVideoFrame** frames);

  CRovaLog log_;
  std::vector<platform::ComPtr<IRovaVideoFrame>> frames_;
  /* A tuple whose tag was never set reads the same as one tagged 0. */
  UINT64 tag_ = 0;
};
