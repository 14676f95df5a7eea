#pragma once
// One user-defined button of the clip operation panel, as read from a
// ".cbx" file: where it goes, its pictures, caption, tooltip and the program
// it starts. The reading face and the filling face are one object.
//
// Threads: no lock; one thread at a time. Only the reference count is atomic.

#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

// GetLayout: stacked under the built-in buttons, above the live button and
// logo, or placed at the button's top offset.
inline constexpr int kCustomButtonAtOffset = 0;
inline constexpr int kCustomButtonUpper = 1;
inline constexpr int kCustomButtonLower = 2;

struct ICustomButtonInfo : IUnknown {
  virtual int GetLayout() = 0;
  virtual int GetTopOffset() = 0;
  // Each text is null when it is empty. Picture paths are absolute.
  virtual LPCWSTR GetNormalImage() = 0;
  virtual LPCWSTR GetSelectImage() = 0;
  virtual LPCWSTR GetOverImage() = 0;
  virtual LPCWSTR GetDisableImage() = 0;
  virtual LPCWSTR GetTitle() = 0;
  virtual LPCWSTR GetComment() = 0;
  virtual LPCWSTR GetTargetPath() = 0;
  virtual LPCWSTR GetTargetOption() = 0;

 protected:
  ~ICustomButtonInfo() = default;
};
PLATFORM_INTERFACE_ID(ICustomButtonInfo, "B16C0A63-E1AD-4B42-921F-AEEF99D20EFF");

struct ICustomButtonInfoSetter : IUnknown {
  // "Upper" or "Lower" in any letter case; any other text places the button
  // at its offset.
  [[nodiscard]] virtual HRESULT SetLayout(LPCWSTR layout) = 0;
  [[nodiscard]] virtual HRESULT SetTopOffset(int offset) = 0;
  // A relative path is taken inside the program folder.
  [[nodiscard]] virtual HRESULT SetNormalImage(LPCWSTR path) = 0;
  [[nodiscard]] virtual HRESULT SetSelectImage(LPCWSTR path) = 0;
  [[nodiscard]] virtual HRESULT SetOverImage(LPCWSTR path) = 0;
  [[nodiscard]] virtual HRESULT SetDisableImage(LPCWSTR path) = 0;
  [[nodiscard]] virtual HRESULT SetTitle(LPCWSTR text) = 0;
  [[nodiscard]] virtual HRESULT SetComment(LPCWSTR text) = 0;
  [[nodiscard]] virtual HRESULT SetTargetPath(LPCWSTR text) = 0;
  [[nodiscard]] virtual HRESULT SetTargetOption(LPCWSTR text) = 0;

 protected:
  ~ICustomButtonInfoSetter() = default;
};
PLATFORM_INTERFACE_ID(ICustomButtonInfoSetter, "6801998A-84C3-41DD-AC18-BB5EB6CF5CBB");

using CustomButtonList = std::vector<platform::ComPtr<ICustomButtonInfo>>;
