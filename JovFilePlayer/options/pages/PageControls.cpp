#include "JovFilePlayer/options/pages/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QString>

#include "common/ui/CPropPage.h"

QSpinBox* NumberEdit(QWidget* parent, UINT id, int minimum, int maximum) {
  auto* edit = NamedControl(new QSpinBox(parent), id);
  edit->setRange(minimum, maximum);
  edit->setAlignment(Qt::AlignRight);
  edit->setGroupSeparatorShown(false);
  return edit;
}

QCheckBox* CheckBox(QWidget* parent, UINT id, const char* text) {
  return NamedControl(new QCheckBox(QString::fromUtf8(text), parent), id);
}

QComboBox* ValueList(QWidget* parent, UINT id) { return NamedControl(new QComboBox(parent), id); }

void AddValueItems(QComboBox& box, std::initializer_list<std::pair<QString, int>> items) {
  for (const auto& [text, value] : items) box.addItem(text, value);
}
