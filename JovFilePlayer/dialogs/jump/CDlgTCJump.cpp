/*
 * The constructor reads the timeline's rate and the display settings once into a set of rules.
 * Those rules turn the player's position into the digits first shown and, on OK, the typed code
 * back into a frame, so both directions agree even if settings change meanwhile. OK arrives either
 * as a button click or as a command message, and both end in accept.
 */
#include "JovFilePlayer/dialogs/jump/CDlgTCJump.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/timeline/timecodeedit/CTimeCodeEdit.h"
#include "RovaVideoInfo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

// The timeline's rate; the edit's own until the player has a format.
void ReadFrameRate(IRovaTimeLineFilePlayer* player, INT& numerator, INT& denominator) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (!player || FAILED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return;
  const UINT64 rate = format->GetFrameRate();
  // The rate is a pair packed into 64 bits. Unless both halves are positive the caller's values
  // stay untouched, so no zero denominator gets into the rules.
  if (RovaPairFirst(rate) <= 0 || RovaPairSecond(rate) <= 0) return;
  numerator = RovaPairFirst(rate);
  denominator = RovaPairSecond(rate);
}

}  // namespace

CDlgTCJump::CDlgTCJump(QWidget* parent, IRovaTimeLineFilePlayer* player, IJovPlayerSetting* settings,
                       INT recordStartOffset)
    : QDialog(parent), player_(player), settings_(settings), edit_(new CTimeCodeEdit(this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Timecode jump"));
  edit_->setObjectName(QString::number(kTimeCodeEditId));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setAutoDefault(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));
  cancel->setAutoDefault(false);
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(QStringLiteral("Timecode"), this));
  row->addWidget(edit_, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CDlgTCJump::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgTCJump::reject);

  // 30000 / 1001 is about 29.97 frames per second; it stands unless ReadFrameRate finds a usable
  // rate.
  INT numerator = 30000;
  INT denominator = 1001;
  ReadFrameRate(player_.Get(), numerator, denominator);
  rules_ = TimeCodeJumpRules::Read(settings_.Get(), numerator, denominator, recordStartOffset);
  // The edit gets its rate and notation before ShowCurrentPosition puts in digits made with the
  // same rules.
  edit_->SetFrameRate(numerator, denominator);
  edit_->SetShowFrames(rules_.showFrames);
  edit_->SetDropFrame(rules_.dropFrame);
  ShowCurrentPosition();
  adjustSize();
}

void CDlgTCJump::ShowCurrentPosition() {
  INT position = 0;
  // A position that cannot be read shows as the start.
  if (player_) (void)player_->GetCurrentFrame(&position);
  edit_->setText(QString::fromStdWString(JumpStartDigits(rules_, position)));
  edit_->NormalizeText();
  edit_->selectAll();
  edit_->setFocus(Qt::OtherFocusReason);
}

int CDlgTCJump::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

LRESULT CDlgTCJump::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // The visibility test drops a command that is delivered after the dialog has closed, which would
  // otherwise move the player a second time.
  if (message == WM_COMMAND && wParam == IDOK && isVisible()) accept();
  return 0;
}

void CDlgTCJump::accept() {
  // Normalised first, so that the parser sees the completed text and not a half-typed one.
  edit_->NormalizeText();
  TIME_CODE code{};
  edit_->ParseTimeCode(edit_->text().toStdWString(), &code);
  // A time past the end is not sought: the player stays where it is.
  if (player_) (void)player_->SetCurrentFrame(JumpTargetFrame(rules_, code), 0);
  // Closes as accepted whatever the player answered, and also without a player.
  QDialog::accept();
}

// QDialog itself would press the default button on Return and reject on Escape. Both keys stop
// here when they reach the dialog; others keep their usual handling.
void CDlgTCJump::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}
