#pragma once
// The masks of one reader, painted into the frames it delivers.

#include <map>
#include <memory>

#include "RovaReaderControls.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMaskControl final : public platform::ComObject<IRovaFileReaderMaskControl, IRovaFileReaderMaskAdapter> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReaderMaskControl** out);

  HRESULT AddMask(const MASK_INFO* mask, INT reserved) noexcept override;
  INT GetMaskCount() noexcept override;
  HRESULT GetMask(INT index, const MASK_INFO** mask) noexcept override;
  HRESULT RemoveMask(INT index) noexcept override;
  HRESULT ClearMasks() noexcept override;

  HRESULT ApplyMasks(INT frame, IRovaVideoFrame* destination) noexcept override;

 private:
  using Masks = std::multimap<UINT, std::unique_ptr<MASK_INFO>>;

  Masks::iterator At(INT index);
  [[nodiscard]] HRESULT PaintCovering(INT frame, IRovaVideoFrame* destination);

  CCritSec lock_;
  // By end frame, compared unsigned; equal ends keep the order of adding.
  Masks masks_;
};
