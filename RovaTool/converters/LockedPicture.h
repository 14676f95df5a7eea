#pragma once
// The pixels of a frame, locked for as long as the object lives, and only
// when they hold every row of a geometry whole: a frame whose storage no
// longer matches its format record is refused rather than read past.

#include "RovaTool/converters/FrameRowGeometry.h"
#include "RovaVideoFrame.h"
#include "platform/com/ComPtr.h"

class LockedPicture {
 public:
  LockedPicture(IRovaVideoFrame* frame, const FrameRowGeometry& geometry);
  LockedPicture(const LockedPicture&) = delete;
  LockedPicture& operator=(const LockedPicture&) = delete;
  ~LockedPicture();

  bool IsValid() const { return pixels_ != nullptr; }
  BYTE* Row(INT row) const { return pixels_ + INT64{row} * pitch_; }

 private:
  [[nodiscard]] bool HoldsRows(IRovaVideoFrame* frame, const FrameRowGeometry& geometry) const;

  platform::ComPtr<IRovaRawVideoBuffer> raw_;
  bool locked_ = false;
  BYTE* pixels_ = nullptr;
  INT pitch_ = 0;
};
