/*
 * Lets the user choose the view the browser starts in from a fixed table of captions and view
 * types. The types travel as item data: the stored one is looked up on first show, and the
 * selected one is written back on apply.
 */
#include "YolFileBrowser/optionpages/CPropStartup.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace {

// Row and view type differ, since -1 comes first: type 0 is in row 1 and type 1 in row 2. Always
// go through the item data, not the row index.
struct StartupView {
  const char* text;
  INT viewType;
};

// View type 2 is not offered: a stored 2 shows, and is written back as, the
// first entry.
constexpr StartupView kStartupViews[] = {
    {"Same view mode as the previous time", -1},
    {"Icon view", 0},
    {"Thumbnail view", 1},
    {"Report view", 3},
    {"Calendar view (month)", 4},
    {"Calendar view (day)", 5},
    {"Calendar report view", 6},
};

}  // namespace

CPropStartup::CPropStartup(std::shared_ptr<CBrowserSetting> setting, QWidget* parent)
    : CPropPage(QStringLiteral("Browser window::Startup"), parent),
      setting_(std::move(setting)),
      viewBox_(NamedControl(new QComboBox(this), 1251)) {
  setObjectName(QStringLiteral("660"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Initial screen setting"), this));
  layout->addWidget(viewBox_);
  layout->addStretch();
}

void CPropStartup::OnInitDialog() {
  for (const StartupView& view : kStartupViews) viewBox_->addItem(QString::fromUtf8(view.text), view.viewType);
  const int stored = viewBox_->findData(setting_->GetStartupClipViewType());
  viewBox_->setCurrentIndex(stored >= 0 ? stored : 0);
}

void CPropStartup::WriteValues() {
  // With nothing selected there is no item data to convert, so the stored view type is left alone.
  if (viewBox_->currentIndex() >= 0) setting_->SetStartupClipViewType(viewBox_->currentData().toInt());
}
