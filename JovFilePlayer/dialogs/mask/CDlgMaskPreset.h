#pragma once
// Dialog 468, "Mask preset settings": the presets of the manager in a list,
// Add, Rename, Delete and Edit preset, and the player's preview borrowed
// into the dialog with all tracks side by side and the selected preset's
// masks on every track. Every change goes into the manager's list at once;
// the manager's owner writes the file. Closing (Esc or the close box, the
// only way out) gives the preview back with the player's mode and layout as
// they were, and keeps the window rectangle in the player settings. Return
// never closes it. UI thread only.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/dialogs/mask/AnchoredLayout.h"
#include "JovFilePlayer/dialogs/mask/CBorrowedWindow.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QListWidget;
class QPushButton;

using ChannelNameList = std::shared_ptr<const std::vector<std::wstring>>;

class CDlgMaskPreset final : public QDialog, public platform::ui::MessageTarget {
 public:
  static constexpr int kDialogId = 468;
  static constexpr int kListId = 1006;
  static constexpr int kAddId = 1009;
  static constexpr int kRenameId = 1020;
  static constexpr int kDeleteId = 1019;
  static constexpr int kEditId = 1021;
  static constexpr int kPreviewAreaId = 1023;
  // Player mode: masks applied to the pictures the preview shows.
  static constexpr INT kMaskModeFlag = 0x4;
  static constexpr INT kAllTracksLayout = 0x10000000;

  // Notes the preview's parent and the player's layout and mode now.
  CDlgMaskPreset(IJovPlayerSetting* settings, IJovLogWriter* log, std::shared_ptr<CMaskPresetManager> manager,
                 QWidget* preview, IRovaTimeLineFilePlayer* player, ChannelNameList channelNames,
                 QWidget* parent = nullptr);
  ~CDlgMaskPreset() override;

  // Starts the dialog and runs it through the modal service.
  int DoModal();

  QListWidget& List() const { return *list_; }
  QPushButton& Button(int id) const;
  QWidget& PreviewArea() const { return *previewArea_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnInitDialog();
  void PostCommand(int id, int notification);
  void OnSelChange();
  void ApplyPresetToPreview(const MASK_PREST* preset);
  void OnAdd();
  void OnRename();
  void OnDelete();
  void OnEdit();
  MASK_PRESET_PTR SelectedPreset() const;
  void AddItem(const MASK_PRESET_PTR& preset);
  void Select(int row);

  platform::ComPtr<IJovPlayerSetting> settings_;
  CJovLog log_;
  CBorrowedWindow preview_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  ChannelNameList channelNames_;
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* rename_;
  QPushButton* delete_;
  QPushButton* edit_;
  QWidget* previewArea_;
  CAnchoredLayout layout_;
  std::shared_ptr<CMaskPresetManager> manager_;
  INT savedMode_ = 0;
  INT savedLayout_ = 0;
  bool started_ = false;
};
