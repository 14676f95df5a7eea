/*
 * Edits two linked switches, one for proxy mode and one for playing proxy files. OnInitDialog
 * loads both and then makes the second follow the first, while WriteValues stores each from its
 * own tick.
 */
#include "JovFilePlayer/options/pages/CPropProxy.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CPropProxy::CPropProxy(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Proxy mode"), parent),
      settings_(settings),
      proxyModeCheck_(NamedControl(new QCheckBox(QStringLiteral("Enable proxy mode."), this), 1062)),
      proxyFileCheck_(NamedControl(new QCheckBox(QStringLiteral("Play proxy files if they exist."), this), 1063)) {
  setObjectName(QStringLiteral("503"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(proxyModeCheck_);
  layout->addWidget(proxyFileCheck_);
  layout->addStretch(1);
  layout->addWidget(NamedControl(
      new QLabel(QStringLiteral("If proxy mode is disabled, the proxy channels will appear as independent channels."),
                 this),
      1067));
}

void CPropProxy::OnInitDialog() {
  proxyModeCheck_->setChecked(settings_->GetUseProxyMode() != 0);
  proxyFileCheck_->setChecked(settings_->GetUseProxyFile() != 0);
  // Only the link between the controls depends on proxy mode, not the stored values: with proxy
  // mode off and the file box still ticked, WriteValues stores 0 and 1, so the file choice is
  // there when proxy mode returns.
  FollowCheckBox(*proxyModeCheck_, {proxyFileCheck_});
}

void CPropProxy::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetUseProxyMode(proxyModeCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetUseProxyFile(proxyFileCheck_->isChecked() ? 1 : 0);
}
