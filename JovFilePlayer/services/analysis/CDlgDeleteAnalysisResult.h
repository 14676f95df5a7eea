#pragma once
// Dialog 528, "Deleting analysis results from analysis plugins": the
// analyses that left results beside the timeline's movies, one entry per
// tag (letter case ignored) named by its first file's display name. Delete
// asks, empties the results of every file of the entry, clears the custom
// markers and loads the markers of what remains. There is no OK button;
// the close box ends the dialog. UI thread only.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/services/analysis/AnalysisData.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class QComboBox;
class QLabel;
class QPushButton;

class CDlgDeleteAnalysisResult final : public QDialog {
 public:
  static constexpr int kDialogId = 528;
  static constexpr int kResultListId = 1116;
  static constexpr int kDescriptionId = 1231;
  static constexpr int kDeleteId = 1019;

  // The result files of one analysis that hold at least one result.
  struct ANALYSIS_COMBO_ITEM {
    std::wstring tag;
    std::vector<ANALYSIS_DATA_PTR> files;
  };

  CDlgDeleteAnalysisResult(QWidget* parent, IJovLogWriter* log, IJovPlayerSetting* settings, IJovMarkerManager* markers,
                           INOUT_MANAGER_PTR inOuts, IRovaTimeLineFilePlayer* player);

  // IDCANCEL: the dialog has no other end; IsDeleted tells whether it changed anything.
  int DoModal();
  bool IsDeleted() const { return deleted_; }
  QComboBox& Results() const { return *results_; }
  QLabel& Description() const { return *description_; }
  QPushButton& DeleteButton() const { return *delete_; }

 private:
  void FillList();
  void CollectResults();
  void AddResultFile(const std::wstring& fileName, const ANALYSIS_MOVIE_PATH_INFO& folder);
  void ShowDescription();
  void OnDelete();

  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INOUT_MANAGER_PTR inOuts_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::vector<std::shared_ptr<ANALYSIS_COMBO_ITEM>> items_;
  QComboBox* results_;
  QLabel* description_;
  QPushButton* delete_;
  bool deleted_ = false;
};
