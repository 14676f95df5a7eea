#pragma once
// What the export does once its files are written, by the id the export
// page stores as the last post action.

#include "platform/win/Types.h"

enum ExportPostAction : INT {
  ExportPostAction_DoNothing = 0,
  ExportPostAction_OpenFileLocation = 1,
  ExportPostAction_RegisterToSorvand = 2,
};
