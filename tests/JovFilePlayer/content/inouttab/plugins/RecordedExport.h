#pragma once
// What the in/out tab's test exporter kept of the last movie export: deep
// copies of every record it was handed, taken during Export, and the
// settings its optional faces received before. The plug-in and the test
// share this record through the plug-in's own exports.

#include <cstdint>
#include <string>
#include <vector>

#include "JovExporter.h"

struct RecordedChannel {
  std::wstring name;
  bool rangesNull = true;
  std::vector<_JOV_IN_OUT_INFO> ranges;
  std::wstring userName;
  std::wstring password;
  bool masksNull = true;
  std::vector<RECT> masks;
};

struct RecordedExport {
  int exports = 0;
  bool ownerGiven = false;
  std::wstring title;
  bool playerGiven = false;
  int channelCount = 0;
  bool channelsNull = true;
  std::vector<RecordedChannel> channels;
  int markCount = 0;
  bool marksNull = true;
  std::vector<_JOV_UI_STATE_MARKER_INFO> marks;
  // What the optional faces received before Export.
  int readerType = -1;
  int indexMode = -1;
  int timeBasedSeek = -1;
  bool parserGiven = false;
  int annotationCalls = 0;
  std::wstring annotationPath;
  // Whether the picture was there when Export ran, and its first bytes.
  bool annotationFileThere = false;
  std::string annotationSignature;
  int timeCodeCalls = 0;
  _JOV_EXPORT_TIMECODE_PARAM timeCode{};
};

// Exports of the plug-in besides its entry.
using RecordedExportFunction = RecordedExport* (*)();
inline constexpr char kRecordedExportExport[] = "TestExInOutTabRecorded";
// SetTimeCodeParam answers this from the next call on (S_OK at first).
using SetTimeCodeResultFunction = void (*)(std::int32_t result);
inline constexpr char kSetTimeCodeResultExport[] = "TestExInOutTabSetTimeCodeResult";

// The exporters the plug-in's enumerator yields, in this order (GUIDs end
// in their number): "Recorder" answers every optional face of a movie
// exporter; "Plain" only IJovMovieExporter; "Hidden" is not available;
// "Faceless" is a movie exporter without IJovMovieExporter; "Stills" is a
// still exporter.
inline constexpr const char* kRecorderId = "6A1D3E90-5C2B-4F7A-9E11-3B8C2D4E5F01";
inline constexpr const char* kPlainId = "6A1D3E90-5C2B-4F7A-9E11-3B8C2D4E5F02";
inline constexpr const char* kHiddenId = "6A1D3E90-5C2B-4F7A-9E11-3B8C2D4E5F03";
inline constexpr const char* kFacelessId = "6A1D3E90-5C2B-4F7A-9E11-3B8C2D4E5F04";
inline constexpr const char* kStillsId = "6A1D3E90-5C2B-4F7A-9E11-3B8C2D4E5F05";
