#pragma once
// The exporter choice of the content window's tabs: the exporters of one
// kind, and the combo box listing those that are available, each with its
// small icon and localised name.
//
// Threads: the UI thread.

#include <QSize>
#include <functional>

#include "JovExporter.h"
#include "common/exporters/JovExporterLoader.h"

class QComboBox;

// The exporters whose kind flags include kind (JOV_EXPORTER_KIND_*).
JovExporterList ExportersOfKind(const JovExporterList& exporters, int kind);

// Refills combo with the exporters that describe themselves, are available
// and that offered accepts (all when it is empty), and selects the one with
// the id wanted, else the first. Returns the listed exporters in the
// combo's order.
JovExporterList FillExporterCombo(QComboBox& combo, const JovExporterList& exporters, const GUID& wanted,
                                  QSize iconSize, const std::function<bool(const GUID&)>& offered = {});

// The exporter at the combo's current index in listed, or null.
IJovExporter* SelectedExporter(const QComboBox& combo, const JovExporterList& listed);
