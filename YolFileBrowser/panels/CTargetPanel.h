#pragma once
// The clip operation panel at the frame's right edge: one picture button
// with a caption per clip operation (player, copy, delete and the live
// player; convert and DVD-Video are built but never shown), the
// user-defined buttons of the ".cbx" files and the product logo at its
// foot. A click, or clips dropped on an operation button, asks the content
// window to run the operation on the selected clips. UI thread only.

#include <QLabel>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "JovLogWriter.h"
#include "YolFileBrowser/panels/CInitDialogBar.h"
#include "YolFileBrowser/panels/CTargetPanelRules.h"
#include "YolFileBrowser/panels/ICustomButtonInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/log/JovLog.h"
#include "platform/ui/Message.h"

class CBmpButton;
class CContentWnd;
class CDropTargetButton;
class CLogoButton;

inline constexpr UINT WM_LAYOUT_TARGET_BUTTONS = 45312;
inline constexpr UINT kFirstCustomButtonId = 5632;
inline constexpr UINT kTargetLogoButtonId = 5888;

// What the panel reads of the content window: where the operations go and
// the state of the selection (hasContentWnd and livePlayerFound are the
// panel's own).
struct TargetPanelContent {
  HWND window = nullptr;
  std::function<TargetButtonState()> selection;
};

class CTargetPanel final : public CInitDialogBar, public platform::ui::MessageTarget {
 public:
  // programFolder holds the ".cbx" files and "logo.png".
  CTargetPanel(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log, std::filesystem::path programFolder);
  ~CTargetPanel() override;

  // Links the panel and the content window both ways.
  void SetContentWnd(CContentWnd* content);
  void SetContent(TargetPanelContent content) { content_ = std::move(content); }

  // Recomputes the hidden buttons and the live player and lays out again.
  void UpdateButtonVisibility();
  // The enabled state of every button, run on idle.
  void UpdateControlStates();

  CDropTargetButton* OperationButton(UINT id) const;
  const std::set<UINT>& HiddenButtons() const { return hidden_; }
  const std::wstring& LivePlayerPath() const { return livePlayer_; }
  struct CustomButton {
    platform::ComPtr<ICustomButtonInfo> info;
    CBmpButton* button = nullptr;
    QLabel* caption = nullptr;
  };
  const std::vector<CustomButton>& CustomButtons() const { return custom_; }
  CLogoButton* LogoButton() const { return logo_; }

  void OnCommand(UINT id);
  void OnBnClickedButtonLive();
  void OnCustomButton(const CustomButton& button);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnInitDialogBar() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Operation {
    UINT id;
    CDropTargetButton* button;
    QLabel* caption;
  };

  QLabel* MakeCaption(const QString& text, const QString& name);
  void CreateOperationButtons();
  void CreateCustomButtons();
  void CreateLogoButton();
  void LayOutButtons();
  void PostLayout();

  std::shared_ptr<CBrowserSetting> settings_;
  CJovLog log_;
  std::filesystem::path programFolder_;
  TargetPanelContent content_;
  std::vector<Operation> operations_;
  // The player, copy, convert, delete and DVD-Video buttons, in this order.
  std::vector<Operation> standard_;
  // The live button, then the logo when it loaded.
  std::vector<Operation> bottom_;
  std::vector<CustomButton> custom_;
  CLogoButton* logo_ = nullptr;
  QLabel* spacing_ = nullptr;
  std::set<UINT> hidden_;
  std::wstring livePlayer_;
};
