// The still tab's test exporter plug-in (TestExStillTab.jovex): one still
// exporter that copies every marker record it is handed during Export, so
// that the test reads what crossed the boundary after the host's array is
// gone; it never writes a credential to the log.

#include "RecordedStillExport.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"
#include "platform/com/Guid.h"
#include "platform/com/OutValue.h"

namespace {

RecordedStillExport recorded;

class CStillRecorder final : public platform::ComObject<IJovExporter, IJovStillExporter, IJovStillExporter2> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    return platform::WriteOut(out, {platform::MakeGuid(kStillRecorderId), L"StillRecorder", L"Still recorder",
                                    L"test exporter of the still tab", JOV_EXPORTER_KIND_STILL});
  }
  HRESULT SetStillFileType(int type) noexcept override {
    recorded.stillFileType = type;
    return S_OK;
  }
  HRESULT Export(HWND owner, IUnknown*, IUnknown*, int markCount, _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    ++recorded.exports;
    recorded.ownerGiven = owner != nullptr;
    recorded.marks.assign(marks, marks + (marks && markCount > 0 ? markCount : 0));
    for (int i = 0; marks && i < markCount; ++i)
      if (marks[i].markerFrame == recorded.retypeFrame) marks[i].markerType = JOV_MARKER_TYPE_CUSTOM;
    return S_OK;
  }
};

}  // namespace

PLATFORM_EXPORT HRESULT CreateJovExporter(IJovExporter** out, IJovProductPlayerSetting*, IJovLogWriter*) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CStillRecorder, IJovExporter>(out, platform::NoInit{}); });
}

PLATFORM_EXPORT RecordedStillExport* TestExStillTabRecorded() { return &recorded; }
