#pragma once
// What tests ask of the scripted test importer (TestImScripted.yoli) through
// QueryInterface on its IYolImporter: each step runs on the importer's check
// thread, as a real importer's work does, and the call returns once the step
// is done.

#include "YolClipInfo.h"
#include "platform/com/Unknown.h"

enum ScriptStep : ULONG {
  // Reports kind (checkSum) with text, as given.
  ScriptReport,
  // Makes a clip with checkSum and project path text, held by the importer,
  // and enters it into the check result.
  ScriptFindClip,
  // Reports the clip under checkSum (published or checked) as kind 4.
  ScriptReportClipStatus,
  // The same, then the importer forgets the clip in both its lists.
  ScriptReportClipStatusAndForget,
  // The folder text cannot be enumerated: its published clips are kept.
  ScriptFolderUnreadable,
  // The check ran to its end: the final kind 2, then kind 3; the check
  // thread ends.
  ScriptFinish,
};

struct ITestScriptedImporter : IUnknown {
  // E_UNEXPECTED when no check thread runs.
  virtual HRESULT Run(ScriptStep step, LONG checkSum, const wchar_t* text) = 0;
  // The clips of this plug-in that are still alive, wherever they are held.
  virtual LONG LiveClipCount() = 0;

 protected:
  ~ITestScriptedImporter() = default;
};
PLATFORM_INTERFACE_ID(ITestScriptedImporter, "6C1D93E0-5B2A-4F7E-9E3B-2D8A4C71F015");

// What the enumerating test plug-in offers, asked of the product identity
// it is given. Without it the plug-in offers two importers.
struct ITestEnumPlan : IUnknown {
  virtual ULONG ImporterCount() = 0;
  // What Next answers after the last importer (S_FALSE for a proper end).
  virtual HRESULT EndCode() = 0;

 protected:
  ~ITestEnumPlan() = default;
};
PLATFORM_INTERFACE_ID(ITestEnumPlan, "0E7B4C52-31A9-4D6B-8F10-7A5E2C9D3B64");
