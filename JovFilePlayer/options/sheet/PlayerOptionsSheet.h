#pragma once
// The player's options sheet: the player's own pages in the tree order of
// their rows, each only where the product and the server object allow it,
// the exporters' pages, and the licence page last. OK lets every page that
// was shown write its values and saves the player settings once; Cancel
// writes nothing.
//
// Threads: the UI thread.

#include <vector>

#include "JovExporter.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/exporters/JovExporterLoader.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

// IDOK when the user confirmed. window: only its DPI scale is read; server
// may be null. accelerators: the objects the shortcut page edits;
// references the sheet adds to it are the caller's to release.
int ShowPlayerOptionsSheet(HWND window, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           IJovLogWriter* log, std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators,
                           IUnknown* server, const JovExporterList& exporters);
