#pragma once
// The customisation plug-in's idle-logout face: its operation 3 gives whether
// the idle logout is on and its time in seconds, which replace the browser
// settings' values.

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/win/Types.h"

struct IYolIdleLogoutSetting : IUnknown {
  virtual HRESULT GetIdleLogoutSetting(INT* enabled, INT* seconds) = 0;

 protected:
  ~IYolIdleLogoutSetting() = default;
};
PLATFORM_INTERFACE_ID(IYolIdleLogoutSetting, "DF76453D-5118-4F9F-A738-F1B926940E3F");
