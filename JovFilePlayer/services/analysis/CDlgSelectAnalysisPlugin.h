#pragma once
// Dialog 525, "Analysis plugin": the user picks one of the registered
// analysis plug-ins; OK runs it on every movie of the timeline, then
// replaces the in/out ranges (one undoable step per track) and the custom
// markers by the results found beside the movies. A plug-in is offered
// only with a name and an absolute path to an executable file. When the
// plug-in could not be started on any movie, an error is shown and nothing
// changes. UI thread only.

#include <QDialog>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "common/plugins/AnalysisPlugins.h"
#include "platform/com/ComPtr.h"

class QComboBox;
class QLabel;

class CDlgSelectAnalysisPlugin final : public QDialog {
 public:
  static constexpr int kDialogId = 525;
  static constexpr int kPluginListId = 1116;
  static constexpr int kDescriptionId = 1231;

  CDlgSelectAnalysisPlugin(QWidget* parent, IJovLogWriter* log, IJovPlayerSetting* settings, IJovMarkerManager* markers,
                           INOUT_MANAGER_PTR inOuts, IRovaTimeLineFilePlayer* player);

  // IDOK after a run whose results were loaded.
  int DoModal();
  QComboBox& Plugins() const { return *plugins_; }
  QLabel& Description() const { return *description_; }

 protected:
  void accept() override;

 private:
  void ShowDescription();
  void ClearAllInOuts();

  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INOUT_MANAGER_PTR inOuts_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  AnalysisPluginList offered_;
  QComboBox* plugins_;
  QLabel* description_;
};
