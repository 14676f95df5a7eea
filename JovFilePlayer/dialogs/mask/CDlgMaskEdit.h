#pragma once
// Dialog 473, "Mask preset editing": the rectangles of one preset, one
// track at a time. The player's preview is borrowed with the chosen track
// alone and the annotation overlay with its mask palette lies over it; the
// rectangles go between the overlay and four working lists whenever the
// track changes, and into the preset only on "Exit Editing". Cancelling
// asks first and leaves the preset as it was. Return never closes it. UI
// thread only.

#include <QDialog>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "JovFilePlayer/dialogs/mask/AnchoredLayout.h"
#include "JovFilePlayer/dialogs/mask/CBorrowedWindow.h"
#include "JovFilePlayer/dialogs/mask/MaskEditGeometry.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/services/maskpreset/MaskPreset.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QComboBox;
class QPushButton;

using ChannelNameList = std::shared_ptr<const std::vector<std::wstring>>;

class CDlgMaskEdit final : public QDialog, public platform::ui::MessageTarget {
 public:
  static constexpr int kDialogId = 473;
  static constexpr int kTrackComboId = 1026;
  static constexpr int kPreviewAreaId = 1023;
  static constexpr int kExitId = 1;
  static constexpr UINT WM_MASK_EDIT_INIT = 0x9022;
  static constexpr int kMaskPalette = 1;
  // Preview layout: track n alone is this plus n.
  static constexpr INT kSingleTrackLayout = 32;

  // Turns the player's mask display off while the masks are edited.
  CDlgMaskEdit(MASK_PRESET_PTR preset, IJovPlayerSetting* settings, IJovLogWriter* log, QWidget* preview,
               IRovaTimeLineFilePlayer* player, ChannelNameList channelNames, QWidget* parent = nullptr);
  ~CDlgMaskEdit() override;

  // Starts the dialog and runs it through the modal service.
  int DoModal();

  QComboBox& TrackCombo() const { return *combo_; }
  QPushButton& ExitButton() const { return *exit_; }
  QWidget& PreviewArea() const { return *previewArea_; }
  CAnnotationWnd* Overlay() const { return overlay_.get(); }
  int ShownTrack() const { return shownTrack_; }
  // How track n's rectangles are converted to the overlay and back: the
  // drawing area (the preview at the origin), the picture area in it and
  // the size of the picture the rectangles are pixels of.
  struct TrackGeometry {
    RECT draw;
    RECT area;
    SIZE video;
  };
  // None when the preview, the output or the picture has no size.
  std::optional<TrackGeometry> GeometryOf(int track) const;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void accept() override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void OnInitDialog();
  void OnInitTracks();
  void OnTrackChange();
  void LoadTrackMasks(int track);
  void StoreTrackMasks(int track);
  void RestorePreview();
  void UpdateOverlay();

  platform::ComPtr<IJovPlayerSetting> settings_;
  CJovLog log_;
  CBorrowedWindow preview_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  ChannelNameList channelNames_;
  MASK_PRESET_PTR preset_;
  QComboBox* combo_;
  QWidget* previewArea_;
  QPushButton* exit_;
  CAnchoredLayout layout_;
  std::unique_ptr<CAnnotationWnd> overlay_;
  std::array<std::vector<RECT>, kMaskPresetTrackCount> working_;
  int shownTrack_ = -1;
  // The shown track's rectangles were put on the overlay, so it holds them,
  // and what the overlay gives back for each of them untouched.
  bool shownOnOverlay_ = false;
  std::vector<std::optional<RECT>> shownAsLoaded_;
  bool started_ = false;
};
