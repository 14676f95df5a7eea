#pragma once
// The options page that chooses where clip durations come from: the
// recording time of the content file or the duration of its movie files.
// The importer does not offer it (its page count is 0); it is kept ready for
// a product that does. Runs on the UI thread.

#include <QWidget>
#include <memory>

#include "YolImHaldenContent/CImSetting.h"
#include "common/log/JovLog.h"

class QComboBox;

class CPropRecDuration : public QWidget {
 public:
  CPropRecDuration(std::shared_ptr<CImSetting> settings, IJovLogWriter* log, QWidget* parent = nullptr);

  // Selects the item of the current value (the first when none has it).
  void OnInitDialog();
  // Writes the selected item's value into the settings.
  void OnApply();

  QComboBox* SourceBox() const { return source_; }

 private:
  std::shared_ptr<CImSetting> settings_;
  CJovLog log_;
  QComboBox* source_;
};
