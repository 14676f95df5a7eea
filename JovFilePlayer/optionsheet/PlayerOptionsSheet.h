#pragma once
// The player's options sheet: a tree of pages beside the page shown, with
// OK and Cancel; OK saves the player settings. The player's own pages and
// the exporters' pages come with the option pages; until then the sheet
// holds none.
//
// Threads: the UI thread.

#include <vector>

#include "JovExporter.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/JovExporterLoader.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

// IDOK when the user confirmed. accelerators: the objects the shortcut page
// edits; references the sheet adds to it are the caller's to release.
int ShowPlayerOptionsSheet(HWND parent, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           IJovLogWriter* log, std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators,
                           IUnknown* server, const JovExporterList& exporters);
