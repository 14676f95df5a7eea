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
  virtual int GetLayout() noexcept = 0;
  virtual int GetTopOffset() noexcept = 0;
  // Each text is null when it is empty. Picture paths are absolute.
  virtual LPCWSTR GetNormalImage() noexcept = 0;
  virtual LPCWSTR GetSelectImage() noexcept = 0;
  virtual LPCWSTR GetOverImage() noexcept = 0;
  virtual LPCWSTR GetDisableImage() noexcept = 0;
  virtual LPCWSTR GetTitle() noexcept = 0;
  virtual LPCWSTR GetComment() noexcept = 0;
  virtual LPCWSTR GetTargetPath() noexcept = 0;
  virtual LPCWSTR GetTargetOption() noexcept = 0;

 protected:
  ~ICustomButtonInfo() = default;
};
PLATFORM_INTERFACE_ID(ICustomButtonInfo, "B16C0A63-E1AD-4B42-921F-AEEF99D20EFF");

struct ICustomButtonInfoSetter : IUnknown {
  // "Upper" or "Lower" in any letter case; any other text places the button
  // at its offset.
  [[nodiscard]] virtual HRESULT SetLayout(LPCWSTR layout) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTopOffset(int offset) noexcept = 0;
  // A relative path is taken inside the program folder.
  [[nodiscard]] virtual HRESULT SetNormalImage(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSelectImage(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOverImage(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDisableImage(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTitle(LPCWSTR text) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetComment(LPCWSTR text) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTargetPath(LPCWSTR text) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTargetOption(LPCWSTR text) noexcept = 0;

 protected:
  ~ICustomButtonInfoSetter() = default;
};
PLATFORM_INTERFACE_ID(ICustomButtonInfoSetter, "6801998A-84C3-41DD-AC18-BB5EB6CF5CBB");

using CustomButtonList = std::vector<platform::ComPtr<ICustomButtonInfo>>;
