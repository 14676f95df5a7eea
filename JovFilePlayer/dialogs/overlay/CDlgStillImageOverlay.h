#pragma once
// Dialog 517, "Still image overlay settings": the still image drawn over
// one in/out range of a track, edited with a live preview. The player's
// preview is borrowed into the dialog while it is open, and the edited
// overlay is put on the reader of every file the range covers as the user
// edits. OK sets the range's overlay (none for an empty path) for the frame
// to record as one undoable command with PreviousOverlay; Cancel leaves the
// range and every reader's overlays as they were. Either way the preview
// goes back to its parent and the window rectangle is kept in the player
// settings. Return and Escape never close it. UI thread only.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/dialogs/mask/AnchoredLayout.h"
#include "JovFilePlayer/dialogs/mask/CBorrowedWindow.h"
#include "JovFilePlayer/dialogs/overlay/OverlayPreview.h"
#include "JovFilePlayer/services/marks/InOutRange.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class CUpDown;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgStillImageOverlay final : public QDialog {
 public:
  static constexpr int kDialogId = 517;
  static constexpr int kPreviewAreaId = 1023;
  static constexpr int kPathLabelId = 1108;
  static constexpr int kPathId = 1070;
  static constexpr int kBrowseId = 1100;
  static constexpr int kClearId = 1130;
  static constexpr int kPositionGroupId = 1109;
  static constexpr int kAutomaticId = 1102;
  static constexpr int kArbitraryId = 1103;
  static constexpr int kXLabelId = 1106;
  static constexpr int kXId = 1104;
  static constexpr int kXSpinId = 1134;
  static constexpr int kYLabelId = 1107;
  static constexpr int kYId = 1105;
  static constexpr int kYSpinId = 1135;
  static constexpr int kEnableId = 1066;

  CDlgStillImageOverlay(IJovLogWriter* log, IJovPlayerSetting* settings, QWidget* preview,
                        IRovaTimeLineFilePlayer* player, std::vector<OverlayFileRecord> files,
                        IN_OUT_W_IMAGE_INFO_PTR range, QWidget* parent);
  ~CDlgStillImageOverlay() override;

  int DoModal();
  // The overlay the range had when the dialog opened (null for none).
  const std::shared_ptr<RovaImageOverlayParam>& PreviousOverlay() const { return previous_; }

  QLineEdit& PathEdit() const { return *path_; }
  QLineEdit& XEdit() const { return *x_; }
  QLineEdit& YEdit() const { return *y_; }
  CUpDown& XSpin() const { return *xSpin_; }
  QRadioButton& Automatic() const { return *automatic_; }
  QRadioButton& Arbitrary() const { return *arbitrary_; }
  QCheckBox& Enable() const { return *enable_; }
  QPushButton& Button(int id) const;

  // The overlay the controls describe now; a path the overlay cannot use
  // (missing, not a regular file, too long, not a picture) counts as none.
  RovaImageOverlayParam Parameters();

 protected:
  void accept() override;
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void Fill(const RovaImageOverlayParam& param);
  void UpdatePositionControls();
  void ApplyPreview();
  void Redraw();
  // Whether the file at path decodes as a picture, remembered for the last path.
  bool Decodes(const std::wstring& path);
  // Reports a path the overlay cannot use; true when it can.
  bool CheckPathText();
  void ShowError(const std::wstring& text);
  void OnBrowse();
  void OnClear();
  void Closing();

  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  IN_OUT_W_IMAGE_INFO_PTR range_;
  std::shared_ptr<RovaImageOverlayParam> previous_;
  COverlayPreview overlays_;
  CBorrowedWindow preview_;
  CAnchoredLayout layout_;
  QWidget* previewArea_;
  QLineEdit* path_;
  QLineEdit* x_;
  QLineEdit* y_;
  CUpDown* xSpin_;
  CUpDown* ySpin_;
  QRadioButton* automatic_;
  QRadioButton* arbitrary_;
  QCheckBox* enable_;
  std::wstring decodedPath_;
  bool decodes_ = false;
  bool started_ = false;
};
