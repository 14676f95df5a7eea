#pragma once
// The product logo at the foot of the clip operation panel: "logo.png"
// from the program folder on the panels' background, at half its size
// times the DPI scale. UI thread only.

#include <QAbstractButton>
#include <QImage>
#include <filesystem>

#include "platform/com/Result.h"
#include "platform/ui/Dpi.h"

class CLogoButton final : public QAbstractButton {
 public:
  explicit CLogoButton(QWidget* parent = nullptr);

  // 0 when the picture was read; E_FAIL when it is missing or unreadable.
  [[nodiscard]] HRESULT LoadLogo();
  [[nodiscard]] HRESULT LoadLogoFrom(const std::filesystem::path& folder);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage logo_;
  platform::ui::DpiScale scale_{1.0f, 1.0f};
};
