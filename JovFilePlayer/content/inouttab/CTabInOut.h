#pragma once
// The "Video" tab of the content window: the in/out list of the current
// track with its total duration, the choice of the six in/out presets, and,
// when movie exporters are loaded, their combo box and the Export button,
// which hands the marked ranges of every track, their files' credentials,
// the mask rectangles, the markers, the annotation picture and the time-code
// settings to the chosen exporter.
//
// Threads: the UI thread. The exporter's Export is modal: it returns when
// its work (and its own progress dialog) is over.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "JovExporter.h"
#include "JovFilePlayer/content/inouttab/AnnotationExport.h"
#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"
#include "JovFilePlayer/services/access/ChannelAccess.h"
#include "JovFilePlayer/services/access/UserRoles.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovKBAccelerator.h"
#include "JovMarkerManager.h"
#include "PaxContentParser.h"
#include "common/exporters/JovExporterLoader.h"
#include "common/log/JovLog.h"
#include "platform/ui/Message.h"

class QComboBox;
class QLabel;
class QPushButton;
class CAnnotationPngFolder;
class CMovieExportRecords;

class CTabInOut final : public QWidget, public platform::ui::MessageTarget {
 public:
  explicit CTabInOut(QWidget* parent = nullptr);
  ~CTabInOut() override;
  CTabInOut(const CTabInOut&) = delete;
  CTabInOut& operator=(const CTabInOut&) = delete;

  // Once, before OnInitialUpdate: keeps the references and picks the movie
  // exporters (kind 0x8) out of the list.
  void Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  std::shared_ptr<_JOV_USER_ROLE> role, IJovKBAccelerator* accelerator,
                  const JovExporterList& exporters, std::shared_ptr<CMaskPresetManager> maskPresets,
                  std::shared_ptr<IAnnotationExport> annotation);
  // The presets, the list, the exporters of "lastMovieExporter", the states
  // and the layout.
  void OnInitialUpdate();

  // Binds an opened content; empty values (rate 30000/1001, origin 0) clear it.
  void SetContent(const std::wstring& contentPath, IPaxContentParser* parser, IJovMarkerManager* markers,
                  INOUT_MANAGER_PTR inOut, IRovaTimeLineFilePlayer* player, INT rateNumerator, INT rateDenominator,
                  INT timeCodeOrigin, std::shared_ptr<CTimeLineFileManager> files, CHANNEL_ACCESS_LIST access);

  // After the settings changed: back to preset 1 unless several presets are
  // used (told to the other tab as a choice of the user's), the list on the
  // player's first selected track, then the total line, layout and states.
  void Refresh();
  // Refills the exporter combo, selecting the exporter of that identifier
  // (the first when none matches).
  void FillExporterCombo(const GUID& id);
  void UpdateControls();
  void LayoutControls();
  // "Total %s" with the list's summary text.
  void UpdateTotalLine();
  // The caption of the tab widget's page that holds the tab: "Video" with
  // the name of the player's first selected track (InOutTabTitle.h).
  void UpdateTitle();
  // The movie export.
  void OnBnClickedButtonExport();

  CInOutListCtrl* List() const { return list_; }
  QComboBox* PresetCombo() const { return presets_; }
  QComboBox* ExporterCombo() const { return exporterCombo_; }
  QPushButton* ExportButton() const { return exportButton_; }
  QLabel* TotalLine() const { return total_; }
  const _JOV_EXPORT_TIMECODE_PARAM& TimeCodeParam() const { return timeCode_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnPresetChanged(int index);
  IJovExporter* SelectedExporter() const;
  bool AskYesNo(UINT text);
  // The export's steps (CTabInOutExport.cpp).
  [[nodiscard]] HRESULT CollectAllInOuts(CMovieExportRecords& records);
  [[nodiscard]] HRESULT CollectSelectedInOuts(CMovieExportRecords& records);
  [[nodiscard]] HRESULT PrepareExportAnnotation(CAnnotationPngFolder& folder, IJovExporter* exporter);

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  std::shared_ptr<_JOV_USER_ROLE> role_;
  std::vector<platform::ComPtr<IJovExporter>> movieExporters_;
  std::shared_ptr<CMaskPresetManager> maskPresets_;
  std::shared_ptr<IAnnotationExport> annotation_;

  std::wstring contentPath_;
  platform::ComPtr<IPaxContentParser> parser_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INOUT_MANAGER_PTR inOut_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<CTimeLineFileManager> files_;
  CHANNEL_ACCESS_LIST access_;
  _JOV_EXPORT_TIMECODE_PARAM timeCode_{30000, 1001, 0, 0, 0, 0, 0};

  float scaleX_ = 1.0F;
  float scaleY_ = 1.0F;
  QComboBox* presets_;
  CInOutListCtrl* list_;
  QLabel* total_;
  QComboBox* exporterCombo_;
  QPushButton* exportButton_;
  // Items of the exporter combo, by row.
  std::vector<platform::ComPtr<IJovExporter>> comboExporters_;
};
