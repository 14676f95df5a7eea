#pragma once
// A clip view's analysis thread: for each clip, the analysis plug-in chosen
// for the search folders of its presets runs once per movie file (unless
// its result file "<movie>.<plug-in>.<type>" is there), and the clip is then
// marked analysed (type flag 0x2) and repainted. A stop ends a running
// plug-in. Works on a snapshot of the clip list, as the thumbnail thread.
//
// Threads: Start, Stop and Prioritize from the UI thread.

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "JovLogWriter.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/views/ClipWorkerThread.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "common/plugins/AnalysisPlugins.h"
#include "common/plugins/PluginProcess.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

// The product feature that enables analysis plug-ins.
inline constexpr INT kFeatureAnalysisPlugins = 18;

struct AnalysisThreadContext {
  HWND window = nullptr;
  IYolProductBrowserSetting* product = nullptr;
  IJovLogWriter* log = nullptr;
  std::chrono::milliseconds startPause{1000};
  // How long a stopped plug-in may take to end before it is killed.
  std::chrono::milliseconds grace{5000};
};

// The clip a plug-in runs on (a single blank for an untitled clip) and the
// plug-in's display name; both empty while no plug-in runs.
struct RunningAnalysis {
  std::wstring title;
  std::wstring plugin;
};

class CAnalysisPluginThread : public ClipWorkerThread {
 public:
  explicit CAnalysisPluginThread(AnalysisThreadContext context);
  ~CAnalysisPluginThread();

  // 1 when analysis is switched off or the thread runs; else starts it and returns 0.
  int Start(std::vector<platform::ComPtr<IYolClipInfo>> clips);
  void Stop();
  RunningAnalysis Running() const;

 private:
  void Run();
  std::vector<std::shared_ptr<ANALYSIS_PLUGIN_INFO>> TargetsOf(IYolClipInfo* clip,
                                                               const AnalysisPluginList& plugins) const;
  bool Analyse(int index, IYolClipInfo* clip, const AnalysisPluginList& plugins);

  AnalysisThreadContext context_;
  // Ends the running plug-in at once when the thread is stopped.
  PluginStopEvent pluginStop_;
  mutable std::mutex runningLock_;
  RunningAnalysis running_;
};
