/*
 * Builds a tab widget with a single page whose label shows the title of the open clip. SetContent
 * replaces the source, the player and the label text together, and Clear drops all three while the
 * page itself stays.
 */
#include "JovFilePlayer/contentwnd/CContentWnd.h"

#include <QLabel>
#include <QVBoxLayout>

CContentWnd::CContentWnd(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                         std::shared_ptr<_JOV_USER_ROLE> roles, IServerApi* server, IJovKBAccelerator* accelerator,
                         QWidget* parent)
    : QTabWidget(parent),
      log_(log),
      product_(product),
      settings_(settings),
      roles_(std::move(roles)),
      server_(server),
      accelerator_(accelerator),
      title_(new QLabel) {
  setObjectName(QStringLiteral("CContentWnd"));
  setTabPosition(QTabWidget::North);
  setTabsClosable(false);
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  title_->setObjectName(QStringLiteral("clipTitle"));
  title_->setWordWrap(true);
  // The label and the page are created without a parent; the layout hands the label to the page
  // and addTab hands the page to the tab widget, which then deletes them.
  layout->addWidget(title_);
  layout->addStretch(1);
  addTab(page, QStringLiteral("Information"));
}

void CContentWnd::SetContent(const std::wstring& clipTitle, IPaxContentParser*, SOURCE_INFO_PTR source,
                             IRovaTimeLineFilePlayer* player) {
  source_ = std::move(source);
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  title_->setText(QString::fromStdWString(clipTitle));
}

void CContentWnd::Clear() {
  source_.reset();
  player_.Reset();
  title_->clear();
}
