#pragma once
// The clip cache of a store, asked of a clip's owner (IYolClipInfo::GetOwner).
// Each operation finds its clips by check sum and project path and writes
// them in one transaction; a failure is logged by the cache and reported as a
// failure HRESULT, which the views ignore.

#include <vector>

#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

struct IYolClipCacheControl : IUnknown {
  // Sets (set non-zero) or clears the mask's bits of each clip's stored
  // label word and gives the clip the stored result.
  virtual HRESULT UpdateClipLabel(const std::vector<platform::ComPtr<IYolClipInfo>>& clips, BOOL set, DWORD mask) = 0;
  virtual HRESULT UpdateClipSpecialLabel(const std::vector<platform::ComPtr<IYolClipInfo>>& clips, BOOL set,
                                         DWORD mask) = 0;
  virtual HRESULT UpdateClipTitle(const std::vector<platform::ComPtr<IYolClipInfo>>& clips) = 0;
  virtual HRESULT UpdateClipComment(const std::vector<platform::ComPtr<IYolClipInfo>>& clips) = 0;
  virtual HRESULT UpdateClipThumbnailPath(IYolClipInfo* clip) = 0;

 protected:
  ~IYolClipCacheControl() = default;
};
PLATFORM_INTERFACE_ID(IYolClipCacheControl, "9E3C51A4-6B0D-4F2E-8C71-2D5A4B9F0E63");
