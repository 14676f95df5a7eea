/*
 * Holds one button's layout, pictures, texts and target in a single COM object with two
 * interfaces, one for writing and one for reading. Setters normalise their input into the fields
 * and getters return them without further work. No locking is done here, so callers must not set
 * and read the same object at the same time.
 */
#pragma once
// The definition of one user-defined button, filled through its setter face
// and read by the operation panel through its info face.

#include <filesystem>
#include <string>

#include "YolFileBrowser/panels/ICustomButtonInfo.h"
#include "platform/com/ComObject.h"

// A definition with empty texts, layout 0 and offset 0 whose relative
// picture paths are taken inside programFolder. E_OUTOFMEMORY when it cannot
// be allocated, E_FAIL when construction fails.
[[nodiscard]] HRESULT CreateCustomButton(ICustomButtonInfo** out, const std::filesystem::path& programFolder);

class CCustomButton final : public platform::ComObject<ICustomButtonInfo, ICustomButtonInfoSetter> {
 public:
  explicit CCustomButton(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {}

  int GetLayout() noexcept override { return layout_; }
  int GetTopOffset() noexcept override { return topOffset_; }
  // The text getters return a pointer into this object's string, not a copy. It is good only until
  // that field is set again or the object is destroyed, so a reader that needs it longer must copy
  // it.
  LPCWSTR GetNormalImage() noexcept override { return OrNull(normalImage_); }
  LPCWSTR GetSelectImage() noexcept override { return OrNull(selectImage_); }
  LPCWSTR GetOverImage() noexcept override { return OrNull(overImage_); }
  LPCWSTR GetDisableImage() noexcept override { return OrNull(disableImage_); }
  LPCWSTR GetTitle() noexcept override { return OrNull(title_); }
  LPCWSTR GetComment() noexcept override { return OrNull(comment_); }
  LPCWSTR GetTargetPath() noexcept override { return OrNull(targetPath_); }
  LPCWSTR GetTargetOption() noexcept override { return OrNull(targetOption_); }

  HRESULT SetLayout(LPCWSTR layout) noexcept override;
  // Stored as given, without a range check and whatever the layout is.
  HRESULT SetTopOffset(int offset) noexcept override;
  // The four picture setters resolve paths against the program folder; the text setters further
  // down, the target path among them, keep their input unchanged.
  HRESULT SetNormalImage(LPCWSTR path) noexcept override { return SetPicture(normalImage_, path); }
  HRESULT SetSelectImage(LPCWSTR path) noexcept override { return SetPicture(selectImage_, path); }
  HRESULT SetOverImage(LPCWSTR path) noexcept override { return SetPicture(overImage_, path); }
  HRESULT SetDisableImage(LPCWSTR path) noexcept override { return SetPicture(disableImage_, path); }
  HRESULT SetTitle(LPCWSTR text) noexcept override { return SetText(title_, text); }
  HRESULT SetComment(LPCWSTR text) noexcept override { return SetText(comment_, text); }
  HRESULT SetTargetPath(LPCWSTR text) noexcept override { return SetText(targetPath_, text); }
  HRESULT SetTargetOption(LPCWSTR text) noexcept override { return SetText(targetOption_, text); }

 private:
  // An empty field is reported as null, so a reader can't tell a field never set from one set to
  // an empty string.
  static LPCWSTR OrNull(const std::wstring& text) noexcept { return text.empty() ? nullptr : text.c_str(); }
  [[nodiscard]] static HRESULT SetText(std::wstring& field, LPCWSTR text) noexcept;
  [[nodiscard]] HRESULT SetPicture(std::wstring& field, LPCWSTR path) noexcept;

  // Needed by SetPicture at every call, which is why that helper is not static while SetText is.
  std::filesystem::path programFolder_;
  int layout_ = kCustomButtonAtOffset;
  int topOffset_ = 0;
  std::wstring normalImage_;
  std::wstring selectImage_;
  std::wstring overImage_;
  std::wstring disableImage_;
  std::wstring title_;
  std::wstring comment_;
  std::wstring targetPath_;
  std::wstring targetOption_;
};
