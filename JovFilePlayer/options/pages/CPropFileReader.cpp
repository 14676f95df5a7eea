/*
 * Lets the user choose how files are read and offers hardware decoders according to the
 * capabilities reported by a checker. OnInitDialog first builds the decoder list from those
 * capabilities, then selects the stored type and loads the other settings. The combo boxes carry
 * the setting values as item data, so saving does not depend on the order or wording of the
 * entries. The hardware channel set has no control on the page: it lives in hardwareTracks_, is
 * changed through the detail dialog and is stored by WriteValues.
 */
#include "JovFilePlayer/options/pages/CPropFileReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "JovFilePlayer/dialogs/input/CDlgHWDecodeDetail.h"
#include "JovFilePlayer/options/pages/PageControls.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/log/JovLog.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/ui/MessageBox.h"

namespace {

// These numbers are both the item data and the values passed to the setting, so renumbering them
// would change the meaning of settings already stored. They are not consecutive and must not be
// taken as list positions.
constexpr int kSoftware = 1;
constexpr int kNvdec = 2;
constexpr int kQuickSync = 3;
constexpr int kAmd = 5;

// MPEG-2-only hardware does not count: the decoders are offered for H.264 and HEVC.
constexpr INT kNvdecCaps = RovaDecoderCaps_NvdecH264 | RovaDecoderCaps_NvdecHevc;
constexpr INT kQuickSyncCaps = RovaDecoderCaps_QuickSyncH264 | RovaDecoderCaps_QuickSyncHevc;
constexpr INT kAmdCaps = RovaDecoderCaps_AmdH264 | RovaDecoderCaps_AmdHevc;

QString PlayerText(UINT id) { return QString::fromStdWString(LoadPlayerString(id)); }

// Every failure gives 0, the same answer as a machine without hardware decoders, so the page still
// opens with the software entry. The logger is declared before the checker and is therefore
// released after it on the way out.
INT DecoderCaps(IJovLogWriter* log, const DecoderCheckerMaker& makeChecker) {
  platform::ComPtr<IRovaLogger> logger;
  if (FAILED(CreateRovaLoggerHelper(log, logger.ReleaseAndGetAddressOf()))) return 0;
  platform::ComPtr<IRovaDecoderChecker> checker;
  // An empty maker, the constructor's default, selects the engine's own factory; calling an empty
  // std::function would throw.
  const HRESULT made = makeChecker ? makeChecker(checker.ReleaseAndGetAddressOf(), logger.Get())
                                   : CreateRovaDecoderChecker(checker.ReleaseAndGetAddressOf(), logger.Get());
  INT caps = 0;
  // The pointer is tested besides the result, because a supplied maker could report success
  // without handing over an object.
  if (FAILED(made) || !checker || FAILED(checker->GetDecoderCaps(&caps))) return 0;
  return caps;
}

}  // namespace

CPropFileReader::CPropFileReader(IJovPlayerSetting* settings, IJovLogWriter* log, DecoderCheckerMaker makeChecker,
                                 QWidget* parent)
    : CPropPage(QStringLiteral("General settings::File reader"), parent),
      settings_(settings),
      log_(log),
      makeChecker_(std::move(makeChecker)),
      readerBox_(ValueList(this, 1047)),
      advancedButton_(NamedControl(new QPushButton(QStringLiteral("Advanced settings"), this), 1055)),
      timeBasedSeekCheck_(
          NamedControl(new QCheckBox(QStringLiteral("Use timestamps to determine frame position"), this), 1066)),
      indexModeCheck_(NamedControl(new QCheckBox(QStringLiteral("Allow use of advanced analysis mode."), this), 1068)),
      bufferBox_(ValueList(this, 1048)) {
  setObjectName(QStringLiteral("490"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Video file reader to be used"), readerBox_);
  form->addRow(QString(), advancedButton_);
  form->addRow(QStringLiteral("Player buffer type"), bufferBox_);
  layout->addLayout(form);
  layout->addWidget(timeBasedSeekCheck_);
  layout->addWidget(indexModeCheck_);
  layout->addStretch(1);
  layout->addWidget(NamedControl(
      new QLabel(QStringLiteral("Some files need to be processed in advanced analysis mode."), this), 1067));
  layout->addWidget(NamedControl(new QLabel(QStringLiteral("Please check the box if you do not have any problems "
                                                           "such as extremely long loading times."),
                                            this),
                                 1069));
  connect(advancedButton_, &QPushButton::clicked, this, &CPropFileReader::OnAdvancedSettings);
}

void CPropFileReader::OnInitDialog() {
  FillReaderTypes();
  // The entries must exist before the stored type can be selected among them.
  SelectItemData(*readerBox_, settings_->GetRovaFileReaderType());
  // Called by hand because the signal is connected only afterwards; selecting the stored type
  // above does not reach the handler.
  UpdateAdvancedButton();
  connect(readerBox_, &QComboBox::currentIndexChanged, this, &CPropFileReader::UpdateAdvancedButton);
  AddValueItems(*bufferBox_, {{PlayerText(292), 0}, {PlayerText(293), 1}});
  SelectItemData(*bufferBox_, settings_->GetPlayerBufferType());
  timeBasedSeekCheck_->setChecked(settings_->GetFileReaderUseTimeBasedSeek() != 0);
  indexModeCheck_->setChecked(settings_->GetFileReaderUseIndexMode() != 0);
  // Held in the member until saving, so values are written back unchanged if the detail dialog is
  // never confirmed.
  hardwareTracks_ = settings_->GetFileReaderHWDecodeTrackSel();
}

void CPropFileReader::FillReaderTypes() {
  const CJovLog log(log_.Get());
  const INT caps = DecoderCaps(log_.Get(), makeChecker_);
  log.Info(L"decoder caps : %08x", static_cast<unsigned>(caps));
  // Software is added without a test, so the box has a choice even when caps is 0.
  AddValueItems(*readerBox_, {{PlayerText(132), kSoftware}});
  // One matching bit is enough: a machine that reports NVDEC for H.264 but not for HEVC still gets
  // the entry. The two tests below work the same way.
  if (caps & kNvdecCaps)
    AddValueItems(*readerBox_, {{PlayerText(289), kNvdec}});
  else
    log.Info(L"NVDEC is not supported");
  if (caps & kQuickSyncCaps)
    AddValueItems(*readerBox_, {{PlayerText(290), kQuickSync}});
  else
    log.Info(L"QSVDEC is not supported");
  if (caps & kAmdCaps)
    AddValueItems(*readerBox_, {{PlayerText(325), kAmd}});
  else
    log.Info(L"VCEDEC is not supported");
}

void CPropFileReader::UpdateAdvancedButton() {
  // With no current item, the data is an invalid QVariant and toInt gives 0, which matches no
  // hardware type and leaves the button disabled.
  const int type = readerBox_->currentData().toInt();
  advancedButton_->setEnabled(type == kNvdec || type == kQuickSync || type == kAmd);
}

void CPropFileReader::OnAdvancedSettings() {
  CDlgHWDecodeDetail dialog(this, static_cast<UINT>(hardwareTracks_));
  // Cancelling leaves the channel set as it was. Confirming changes only the page's copy, and
  // opening the dialog again starts from that copy.
  if (dialog.DoModal() == IDOK) hardwareTracks_ = static_cast<INT>(dialog.GetChannels());
}

void CPropFileReader::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetRovaFileReaderType(readerBox_->currentData().toInt());
  (void)settings_->SetPlayerBufferType(bufferBox_->currentData().toInt());
  (void)settings_->SetFileReaderUseTimeBasedSeek(timeBasedSeekCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetFileReaderUseIndexMode(indexModeCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetFileReaderHWDecodeTrackSel(hardwareTracks_);
}
