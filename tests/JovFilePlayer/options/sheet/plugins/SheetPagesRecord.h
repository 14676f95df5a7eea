#pragma once
// What the options sheet's test exporters saw of their pages: how many were
// made, handed back, applied and how many icons went out and came back. The
// plug-in and the test share this record through the plug-in's exports.

struct SheetPagesRecord {
  int created = 0;
  int destroyed = 0;
  // DestroyPage calls with a page the exporter did not make.
  int foreign = 0;
  int applied = 0;
  int iconsOut = 0;
  int iconsBack = 0;
};

using SheetPagesRecordFunction = SheetPagesRecord* (*)();
inline constexpr const char* kSheetPagesRecordExport = "TestExSheetPagesRecord";

// The still exporter offers this many pages, of which this one fails.
inline constexpr int kStillPageCount = 4;
inline constexpr int kFailingStillPage = 2;
