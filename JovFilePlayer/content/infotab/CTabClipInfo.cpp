/*
 * Hosts the clip information view in a frame and an optional button for editing the clip comment.
 * Initialize stores the services, and OnInitialUpdate then passes them to the view and lays out
 * the controls, so they must run in that order. The comment service decides whether the button is
 * shown. A confirmed edit goes to that service first and then rebuilds the page.
 */
#include "JovFilePlayer/content/infotab/CTabClipInfo.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "JovFilePlayer/content/clipinfo/CClipInfoView.h"
#include "JovFilePlayer/dialogs/input/CDlgCommentEdit.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBox.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

const QColor kDark(0x2e, 0x2e, 0x2e);

}  // namespace

CTabClipInfo::CTabClipInfo(QWidget* parent)
    : QWidget(parent),
      frame_(new QFrame(this)),
      view_(new CClipInfoView),
      enterComments_(new QPushButton(QStringLiteral("Enter comments"), this)) {
  setObjectName(QStringLiteral("CTabClipInfo"));
  frame_->setObjectName(QString::number(kFrameId));
  frame_->setFrameShape(QFrame::Box);
  // The view was created without a parent; from here the frame owns and deletes it, and its
  // geometry is relative to the frame.
  view_->setParent(frame_);
  view_->setFrameShape(QFrame::NoFrame);
  enterComments_->setObjectName(QString::number(kEnterCommentsId));
  // LayoutControls only moves the button and takes its size as given, so the size must be set
  // here.
  enterComments_->adjustSize();
  enterComments_->hide();
  connect(enterComments_, &QPushButton::clicked, this, [this] { OnEnterComments(); });
}

void CTabClipInfo::Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                              IServerApi* server, IJovKBAccelerator* accelerator) {
  log_ = CJovLog(log);
  product_ = ComPtr<IJovProductPlayerSetting>(product);
  settings_ = ComPtr<IJovPlayerSetting>(settings);
  server_ = ComPtr<IServerApi>(server);
  clipComment_ = server ? QueryAs<IServerApiClipComment>(server) : ComPtr<IServerApiClipComment>();
  accelerator_ = ComPtr<IJovKBAccelerator>(accelerator);
}

void CTabClipInfo::OnInitialUpdate() {
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  scaleX_ = scale.x;
  scaleY_ = scale.y;
  // Not kept in a member: the view holds its own reference.
  const auto medicalMask =
      server_ ? QueryAs<IServerApiMedicalInfoMask>(server_.Get()) : ComPtr<IServerApiMedicalInfoMask>();
  view_->Initialize(product_.Get(), settings_.Get(), clipComment_.Get(), medicalMask.Get(), accelerator_.Get());
  LayoutControls();
}

void CTabClipInfo::SetClipInfo(SOURCE_INFO_PTR source, IRovaTimeLineFilePlayer* player) {
  view_->SetClipInfo(std::move(source), player);
}

void CTabClipInfo::RefreshPage() { view_->RefreshPage(); }

void CTabClipInfo::OnEnterComments() {
  if (!clipComment_) return;
  std::wstring comment;
  // A failed read opens the dialog with an empty text.
  if (FAILED(clipComment_->GetClipComment(&comment))) comment.clear();
  CDlgCommentEdit dialog(this, comment);
  if (dialog.DoModal() != IDOK) {
    log_.Info(L"cancel edit clip commnet");
    return;
  }
  // The comment is clinical text: only its length goes to the log.
  log_.Info(L"clip commnet update : %d characters", static_cast<INT>(dialog.GetComment().size()));
  const HRESULT stored = clipComment_->SetClipComment(dialog.GetComment().c_str());
  if (FAILED(stored)) log_.Error(L"SetClipComment() failed : 0x%08X", static_cast<UINT>(stored));
  // Also runs after a failed store, so the page is rebuilt in either case.
  view_->RefreshPage();
}

void CTabClipInfo::LayoutControls() {
  const int mx = static_cast<int>(4.0F * scaleX_);
  const int my = static_cast<int>(8.0F * scaleY_);
  const QRect area = rect();
  // QRect::bottom() is the last row inside, hence the + 1. With height 600 and scale 1.0 this
  // gives 592, leaving 8 free rows below the frame. A button 24 high would sit at 568 and end the
  // frame at 560.
  int frameBottom = area.bottom() + 1 - my;
  const bool button = clipComment_ != nullptr;
  enterComments_->setVisible(button);
  if (button) {
    const QSize size = enterComments_->size();
    enterComments_->move(area.right() + 1 - mx - size.width(), area.bottom() + 1 - my - size.height());
    frameBottom = enterComments_->y() - my;
  }
  frame_->setGeometry(QRect(QPoint(area.left() + mx, area.top() + my), QPoint(area.right() - mx, frameBottom - 1)));
  // The extra pixel on each side keeps the view off the frame's line.
  view_->setGeometry(frame_->contentsRect().adjusted(1, 1, -1, -1));
}

void CTabClipInfo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

void CTabClipInfo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDark);
}
