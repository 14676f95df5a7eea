#pragma once
// The "Still image" tab of the content window: the still list of the
// current marker preset, the choice of the six marker presets and, when
// still exporters are loaded, their combo box and the Export button, which
// hands the checked or selected markers to the chosen exporter. Pictures
// dropped on the tab become user markers through the list.
//
// Threads: the UI thread. The exporter's Export is modal.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "JovExporter.h"
#include "JovFilePlayer/lists/still/CStillListCtrl.h"
#include "JovFilePlayer/services/access/ChannelAccess.h"
#include "JovFilePlayer/services/access/UserRoles.h"
#include "JovMarkerManager.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/exporters/JovExporterLoader.h"
#include "common/log/JovLog.h"
#include "platform/ui/Message.h"

class QComboBox;
class QMimeData;
class QPushButton;
class CClipDropTarget;
class CStillFrame;

class CTabStill final : public QWidget, public platform::ui::MessageTarget {
 public:
  explicit CTabStill(QWidget* parent = nullptr);
  ~CTabStill() override;
  CTabStill(const CTabStill&) = delete;
  CTabStill& operator=(const CTabStill&) = delete;

  // Once, before OnInitialUpdate: keeps the references and the still viewer
  // frame (not owned; either may be null) and picks the still exporters
  // (kind 0x4) out of the list.
  void Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  std::shared_ptr<_JOV_USER_ROLE> role, IJovKBAccelerator* accelerator,
                  const JovExporterList& exporters, CStillFrame* stillFrame);
  // The presets, the drop target, the list, the exporters of
  // "lastStillExporter" and the layout.
  void OnInitialUpdate();
  // Binds an opened content, also for the still viewer frame, which hides;
  // empty values (rate 30000/1001, origin 0) clear it.
  void SetContent(IJovMarkerManager* markers, IRovaTimeLineFilePlayer* player, INT rateNumerator, INT rateDenominator,
                  INT timeCodeOrigin, CHANNEL_ACCESS_LIST access);
  // Refills the exporter combo, selecting the exporter of that identifier
  // (the selected one for a zero identifier, the first when none matches).
  void FillExporterCombo(const GUID& id);
  void UpdateControls();
  void LayoutControls();
  // The list's items again in its current view mode.
  void RereadList();
  void OnBnClickedButtonExport();
  // Dropped paths: folders left out, at most 100, added by the list.
  void OnDropFiles(const std::vector<std::wstring>& paths);
  bool CanAcceptDrop() const;
  // While the list drags its own stills out, no window of the player takes a drop.
  bool BlocksDrops() const;

  CStillListCtrl* List() const { return list_; }
  QComboBox* PresetCombo() const { return presets_; }
  QComboBox* ExporterCombo() const { return exporterCombo_; }
  QPushButton* ExportButton() const { return exportButton_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool Offered(const GUID& id) const;
  void SelectPreset(int index);
  IJovExporter* SelectedExporter() const;
  static BOOL AcceptDrop(void* tab, const QMimeData* data, DWORD keyState, QPoint point);

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::shared_ptr<_JOV_USER_ROLE> role_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  QPointer<CStillFrame> stillFrame_;
  std::vector<platform::ComPtr<IJovExporter>> stillExporters_;

  platform::ComPtr<IJovMarkerManager> markers_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  CHANNEL_ACCESS_LIST access_;

  float scaleX_ = 1.0F;
  float scaleY_ = 1.0F;
  QComboBox* presets_;
  CStillListCtrl* list_;
  QComboBox* exporterCombo_;
  QPushButton* exportButton_;
  CClipDropTarget* dropTarget_ = nullptr;
  // Items of the exporter combo, by row.
  std::vector<platform::ComPtr<IJovExporter>> comboExporters_;
};
