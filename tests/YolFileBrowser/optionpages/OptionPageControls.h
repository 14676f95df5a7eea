#pragma once
// Finds an option page's control by its control id, which the pages give
// their controls as object names.

#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

template <typename Control>
Control& ControlById(QWidget& page, unsigned id) {
  auto* control = page.findChild<Control*>(QString::number(id));
  if (!control) throw std::runtime_error("no control " + std::to_string(id));
  return *control;
}
