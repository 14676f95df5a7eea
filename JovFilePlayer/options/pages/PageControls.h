#pragma once
// Controls the player's option pages share: a numeric edit with its arrows
// and a drop-down list whose items carry the stored integers.

#include <initializer_list>
#include <utility>

#include "platform/win/Types.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QString;
class QWidget;

// A right-aligned numeric edit over [minimum, maximum], without thousands separators.
QSpinBox* NumberEdit(QWidget* parent, UINT id, int minimum, int maximum);

// A check box with its text.
QCheckBox* CheckBox(QWidget* parent, UINT id, const char* text);

// A drop-down list of (text, stored value) items.
QComboBox* ValueList(QWidget* parent, UINT id);
void AddValueItems(QComboBox& box, std::initializer_list<std::pair<QString, int>> items);
