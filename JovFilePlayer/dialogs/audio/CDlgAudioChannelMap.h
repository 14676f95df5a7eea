#pragma once
// Dialog 508, "Audio channel mapping": routes up to eight source channels
// of an audio file onto the two output channels through the reader's
// channel map. A source without a map shows only its file name, with no
// rows and OK disabled. OK reads the map again and writes it whole; a read
// or write that fails is logged and leaves the map as it was. Cancel
// writes nothing. UI thread only.

#include <QDialog>
#include <array>

#include "JovFilePlayer/dialogs/audio/ChannelMapForm.h"
#include "JovLogWriter.h"
#include "RovaFileReader.h"
#include "RovaReaderControls.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QLabel;
class QPushButton;

class CDlgAudioChannelMap final : public QDialog {
 public:
  static constexpr int kDialogId = 508;
  static constexpr int kFileNameId = 1133;
  static constexpr int kEnableId = 1076;
  static constexpr std::array<int, ChannelMapForm::kRows> kLabelIds{1084, 1085, 1086, 1087, 1088, 1089, 1090, 1091};
  static constexpr std::array<int, ChannelMapForm::kRows> kOutput1Ids{1066, 1067, 1069, 1070, 1071, 1072, 1073, 1074};
  static constexpr std::array<int, ChannelMapForm::kRows> kOutput2Ids{1068, 1077, 1078, 1079, 1080, 1081, 1082, 1083};

  CDlgAudioChannelMap(QWidget* parent, IRovaFileReader* source, IJovLogWriter* log);

  // IDOK when the map was written, IDCANCEL otherwise.
  int DoModal();

 protected:
  void accept() override;

 private:
  struct Row {
    QLabel* label;
    QCheckBox* output1;
    QCheckBox* output2;
  };

  void ShowRows();
  ChannelMapForm FormOfBoxes() const;

  CJovLog log_;
  platform::ComPtr<IRovaFileReader> source_;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> map_;
  ChannelMapForm form_;
  QLabel* fileName_;
  QCheckBox* enable_;
  QPushButton* ok_;
  std::array<Row, ChannelMapForm::kRows> rows_{};
};
