/*
 * Takes the markers one by one through finding, reading and writing on the calling thread, and
 * collects failures instead of stopping at them. One StillFrameReader lives for the whole run, so
 * successive markers from the same recording share an open file. The cancel flag is tested between
 * the steps too, and a marker left that way adds no failure.
 */
#include "JovExProxyStill/markerloop/StillMarkerLoop.h"

#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "JovExProxyStill/source/SourceMovie.h"
#include "JovExProxyStill/stillcreate/StillCreation.h"
#include "platform/text/Format.h"

namespace {

void AddFailure(std::vector<std::wstring>& errors, const _JOV_UI_STATE_MARKER_INFO& marker, UINT reason) {
  const std::wstring path = marker.filePath;
  // Only a forward slash separates: /a/b/still1.jpg is listed as [still1.jpg], and a path without
  // one is shown whole.
  const size_t slash = path.rfind(L'/');
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  errors.push_back(platform::FormatWide(L"[%s]", name.c_str()));
  errors.push_back(LoadExProxyStillString(reason));
}

}  // namespace

std::vector<std::wstring> RunStillMarkers(const StillMarkerRun& run) {
  std::vector<std::wstring> errors;
  StillFrameReader reader(run.engineLogger);
  const auto cancelled = [&] { return run.cancel && run.cancel->load() != 0; };
  for (size_t i = 0; i < run.markers.size() && !cancelled(); ++i) {
    const _JOV_UI_STATE_MARKER_INFO& marker = *run.markers[i];
    // Positions follow the marker index, not the number of stills made. Index 2 reports 7, 8 and
    // 9; if its read fails it stops at 7, and index 3 goes on with 10.
    const int base = static_cast<int>(3 * i);
    run.log.Info(L"target still file : %s, track no : %d, frame : %d", marker.filePath, marker.trackNo,
                 marker.markerFrame);
    if (marker.trackNo == -1) {
      run.log.Info(L"no track. create skipped");
      AddFailure(errors, marker, kExProxyStillStringNoChannel);
      continue;
    }
    const std::optional<SourceMovie> source = FindSourceMovie(*run.player, marker.trackNo, marker.markerFrame, run.log);
    if (!source) {
      AddFailure(errors, marker, kExProxyStillStringNoRelatedVideo);
      continue;
    }
    run.progress(base + 1);

    platform::ComPtr<IRovaVideoFrame> frame;
    platform::ComPtr<IRovaVideoInfo> format;
    UINT reason = kNoStillFailureText;
    if (cancelled()) break;
    if (FAILED(reader.Read(source->path, source->frameInFile, run.type.readAs, source->masks, frame, format, reason))) {
      // Without a reason text the marker is passed over with no entry in the list.
      if (reason != kNoStillFailureText) AddFailure(errors, marker, reason);
      continue;
    }
    run.progress(base + 2);

    if (cancelled()) break;
    if (!run.encoder) {
      AddFailure(errors, marker, kExProxyStillStringStillFailed);
    } else if (FAILED(WriteStill(*run.encoder, *frame, *format, run.type, run.destFolder, marker.filePath, run.log,
                                 reason))) {
      AddFailure(errors, marker, reason);
    }
    run.progress(base + 3);
  }
  return errors;
}
