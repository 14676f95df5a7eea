/*
 * Runs a modal dialog made of a tree beside a page stack, and turns its outcome into IDOK or
 * IDCANCEL. The stack holds one label asking for a choice of page. The widgets are children of the
 * dialog, which lives on the stack and deletes them when the function returns.
 */
#include "JovFilePlayer/optionsheet/PlayerOptionsSheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "JovFilePlayer/resources/PlayerStrings.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringCaption = 173;
constexpr UINT kStringSelectPage = 174;
constexpr int kTreeWidth = 220;

}  // namespace

int ShowPlayerOptionsSheet(HWND parent, IJovProductPlayerSetting*, IJovPlayerSetting* settings, IJovLogWriter*,
                           std::vector<platform::ComPtr<IJovKBAccelerator>>&, IUnknown*, const JovExporterList&) {
  const float scale = platform::ui::GetDpiScale(parent).x;
  QDialog sheet(platform::ui::WidgetOf(parent));
  sheet.setObjectName(QStringLiteral("PlayerOptionsSheet"));
  sheet.setWindowTitle(QString::fromStdWString(LoadPlayerString(kStringCaption)));
  auto* tree = new QTreeWidget(&sheet);
  tree->setHeaderHidden(true);
  tree->setFixedWidth(static_cast<int>(kTreeWidth * scale));
  auto* pages = new QStackedWidget(&sheet);
  // The first widget added to a QStackedWidget becomes the current one, so this text shows as soon
  // as the sheet opens.
  pages->addWidget(new QLabel(QString::fromStdWString(LoadPlayerString(kStringSelectPage)), pages));
  auto* ok = new QPushButton(QStringLiteral("OK"), &sheet);
  // The buttons carry their dialog id as object name, "1" for OK and "2" for Cancel, so they can
  // be found by number.
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &sheet);
  cancel->setObjectName(QString::number(IDCANCEL));

  auto* layout = new QVBoxLayout(&sheet);
  auto* body = new QHBoxLayout();
  body->addWidget(tree);
  body->addWidget(pages, 1);
  layout->addLayout(body, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &sheet, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
  sheet.resize(static_cast<int>(640 * scale), static_cast<int>(480 * scale));

  // Escape and the close box reject the dialog as Cancel does, so they also return before the
  // save.
  if (platform::ui::CurrentServices().modal->Run(sheet) != QDialog::Accepted) return IDCANCEL;
  if (settings) settings->Save();
  return IDOK;
}
