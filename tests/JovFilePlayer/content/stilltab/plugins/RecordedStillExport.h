#pragma once
// What the still tab's test exporter kept of the last still export: deep
// copies of the marker records it was handed, taken during Export, and the
// still file type it received before. The plug-in and the test share this
// record through the plug-in's own export.

#include <vector>

#include "JovExporter.h"

struct RecordedStillExport {
  int exports = 0;
  int stillFileType = -1;
  bool ownerGiven = false;
  std::vector<_JOV_UI_STATE_MARKER_INFO> marks;
  // Export turns the marker of this frame into a custom marker, as an
  // exporter that classifies stills does.
  INT retypeFrame = -2;
};

using RecordedStillExportFunction = RecordedStillExport* (*)();
inline constexpr char kRecordedStillExportExport[] = "TestExStillTabRecorded";
inline constexpr const char* kStillRecorderId = "3E9A7C21-48B6-4D0F-A2C5-6F1B8D9E0A11";
