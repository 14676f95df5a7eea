/*
 * Implements the factory and the setters that do more than a plain store. Layout words become
 * constants, null texts become empty strings, and relative picture paths are resolved when set, so
 * the getters only hand out finished values.
 */
#include "YolFileBrowser/panels/CCustomButton.h"

#include <cwctype>
#include <string_view>

#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace {

bool EqualsNoCase(std::wstring_view text, std::wstring_view word) noexcept {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(word[i]))) return false;
  }
  return true;
}

}  // namespace

HRESULT CreateCustomButton(ICustomButtonInfo** out, const std::filesystem::path& programFolder) {
  return platform::CreateComObject<CCustomButton>(out, platform::NoInit{}, programFolder);
}

// Case is ignored, so "UPPER" selects the upper layout. Null or any unknown word falls back to the
// offset layout and still returns S_OK.
HRESULT CCustomButton::SetLayout(LPCWSTR layout) noexcept {
  const std::wstring_view text = layout ? layout : L"";
  if (EqualsNoCase(text, L"Upper")) {
    layout_ = kCustomButtonUpper;
  } else if (EqualsNoCase(text, L"Lower")) {
    layout_ = kCustomButtonLower;
  } else {
    layout_ = kCustomButtonAtOffset;
  }
  return S_OK;
}

HRESULT CCustomButton::SetTopOffset(int offset) noexcept {
  topOffset_ = offset;
  return S_OK;
}

HRESULT CCustomButton::SetText(std::wstring& field, LPCWSTR text) noexcept {
  // Assigning a string can throw on allocation, which must not leave a noexcept method, so the
  // work runs inside the guard.
  return platform::GuardResult([&] {
    field = text ? text : L"";
    return S_OK;
  });
}

HRESULT CCustomButton::SetPicture(std::wstring& field, LPCWSTR path) noexcept {
  return platform::GuardResult([&] {
    if (!path || !*path) {
      field.clear();
      return S_OK;
    }
    const std::filesystem::path given(platform::WideToUtf8(path));
    // With program folder /opt/app, "pics/a.png" is stored as /opt/app/pics/a.png, while an
    // absolute path is kept.
    field = platform::Utf8ToWide((given.is_absolute() ? given : programFolder_ / given).string());
    return S_OK;
  });
}
