#pragma once
// The hand-off to the outside smart renderer (TMPGEnc MPEG Smart Renderer),
// which cuts the kept stretches of MPEG files without re-encoding: finding
// the program, writing the job file for one channel and starting the
// program on it. The exporter does not wait for the program.
//
// Job files stay in the job folder while the renderer may still read them;
// those older than a day are removed at the next start of the export page.

#include <string>

#include "JovExEncode/timelinesections/TimelineSections.h"
#include "JovLogWriter.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/ui/Handle.h"

// The folder of the job files below the product's temp folder.
std::wstring SmartRendererJobFolder(const std::wstring& tempFolder);

// The program's path from the registry store (edition 6 first, then 5), or
// empty when it is not installed or its path names no trusted program.
std::wstring DetectSmartRenderer(IJovLogWriter* log);

// Starts the program on the job file. E_FAIL, after the error box centred
// over parent, when it cannot be started.
[[nodiscard]] HRESULT LaunchSmartRenderer(HWND parent, IJovLogWriter* log, const std::wstring& program,
                                          const std::wstring& jobFile);

class TMSRExportHelper {
 public:
  // Writes the job file of the channel into the job folder and starts the
  // program on it; the result of the last step that ran.
  [[nodiscard]] static HRESULT Export(HWND parent, IJovLogWriter* log, const std::wstring& tempFolder,
                                      const std::wstring& program, IRovaTimeLineFilePlayer* player,
                                      const ChannelInOutLists& inOuts, INT channel, const std::wstring& outputPath);
};

// Removes the job files older than a day from the job folder.
void DeleteOldSmartRendererJobs(IJovLogWriter* log, const std::wstring& tempFolder);
