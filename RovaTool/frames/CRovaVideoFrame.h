#pragma once

#include "RovaImageOverlay.h"
#include "RovaVideoFrame.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// What both kinds of video frame share: the format record, time code,
// attributes, user data and overlay list. The kinds keep the pixels.
class CRovaVideoFrame : public platform::ComObject<IRovaVideoFrame, IRovaVideoFrame2> {
 public:
  // The overlay list's IID gives the frame's list object itself.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  RovaTimeCode GetTimeCode() noexcept override;
  INT GetAttrA() noexcept override;
  INT GetAttrB() noexcept override;
  INT GetAttrC() noexcept override;
  INT GetMemoryKind() noexcept override;
  HRESULT SetTimeCode(const RovaTimeCode* timeCode) noexcept override;
  HRESULT SetAttrA(INT value) noexcept override;
  HRESULT SetAttrB(INT value) noexcept override;
  HRESULT SetAttrC(INT value) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;

  HRESULT ChangeFormat(IRovaVideoInfo* format) noexcept override;

 protected:
  CRovaVideoFrame(RovaVideoMemoryKind memoryKind, IRovaLogger* logger);

  // The part of construction that can fail: the frame's own copy of the
  // format, a new user data bag and a new overlay list.
  [[nodiscard]] HRESULT InitialiseBase(IRovaVideoInfo* format);
  // Re-creates the storage for the frame's current format.
  [[nodiscard]] virtual HRESULT RecreateStorage() = 0;
  // Format, user data, time code, attributes and overlays into destination.
  [[nodiscard]] HRESULT CopyMetadataTo(IRovaVideoFrame* destination);

  IRovaVideoInfo* Format() const noexcept { return format_.Get(); }
  const CRovaLog& Log() const { return log_; }

 private:
  const RovaVideoMemoryKind memoryKind_;
  CRovaLog log_;
  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<IRovaUserData> userData_;
  platform::ComPtr<IRovaVideoFrameOverlayControl> overlays_;
  RovaTimeCode timeCode_{ROVA_TIMECODE_NONE, 0, 0, 0, 0, 0};
  INT attrA_ = -1;
  INT attrB_ = -1;
  INT attrC_ = -1;
};
