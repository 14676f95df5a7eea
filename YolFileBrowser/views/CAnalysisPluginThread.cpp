/*
 * Runs external analysis plugins over the movie files of a list of clips, one process at a time on
 * a low-priority worker thread. Start hands the clips to the worker, whose Run waits out a pause,
 * lists the plugins once and then takes clip indexes from the queue until it is empty or stopped.
 * For each clip, Analyse matches the plugins chosen by the clip's presets with its movies, skips
 * results that already exist, and marks the clip as analysed. Stop ends the plugin in progress as
 * well as the worker, and Running lets another thread see what is being worked on, under
 * runningLock_.
 */
#include "YolFileBrowser/views/CAnalysisPluginThread.h"

#include <cwctype>
#include <filesystem>

#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/views/ClipViewMessages.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

// Compares character by character after lower-casing in the C locale, so texts of different length
// never match, and the size check also keeps the index within b.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// A name or type becomes part of a file name beside the movie: one plain part.
bool IsPlainNamePart(const std::wstring& text) {
  // The ban on ".." covers it anywhere in the text, while single dots pass: "v1.2" is accepted and
  // "v1..2" refused. A zero character is refused because a path read as a C string would end
  // there.
  return text.find_first_of(L"/\\") == std::wstring::npos && text.find(L"..") == std::wstring::npos &&
         text.find(L'\0') == std::wstring::npos;
}

std::vector<std::wstring> MoviesOf(IYolClipInfo* clip) {
  std::vector<std::wstring> movies;
  // The channel interface, when present, is the only source: if it yields no path the list stays
  // empty, and the clip's own movie list is not tried.
  if (const auto channels = platform::QueryAs<IYolClipMultiChannelMovieInfo>(clip)) {
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      LONG count = 0;
      // A channel that cannot be counted is passed over, so the movies of the other channels are
      // still analysed.
      if (FAILED(channels->GetMovieCount(channel, &count))) continue;
      for (LONG i = 0; i < count; ++i) {
        LPCWSTR path = nullptr;
        if (SUCCEEDED(channels->GetMoviePath(channel, static_cast<ULONG>(i), &path)) && path && *path)
          movies.emplace_back(path);
      }
    }
    return movies;
  }
  for (LONG i = 0; i < clip->GetMovieFileCount(); ++i)
    if (LPCWSTR path = clip->GetMovieFilePath(static_cast<ULONG>(i)); path && *path) movies.emplace_back(path);
  return movies;
}

}  // namespace

// The base class is initialised before context_, so context.log is read before the context is
// moved from.
CAnalysisPluginThread::CAnalysisPluginThread(AnalysisThreadContext context)
    : ClipWorkerThread(context.log, L"StopAnalysisPluginThread"), context_(std::move(context)) {}

// The worker runs a lambda that holds this and uses the members of this class, so it has to end
// here, before they are destroyed.
CAnalysisPluginThread::~CAnalysisPluginThread() { Stop(); }

int CAnalysisPluginThread::Start(std::vector<platform::ComPtr<IYolClipInfo>> clips) {
  if (!context_.product || !context_.product->IsFeatureEnabled(kFeatureAnalysisPlugins)) {
    log_.Debug(L"AnalysisPluginThread not started. AnalysisPlugin is disabled.");
    return 1;
  }
  return StartWorker(std::move(clips), [this] { Run(); });
}

void CAnalysisPluginThread::Stop() {
  // Set before StopWorker, so that a plugin process in progress is told to end while the worker is
  // being stopped. It is reset only afterwards, since a signal left set would also reach the
  // plugins of the next Start.
  pluginStop_.Set();
  StopWorker();
  pluginStop_.Reset();
}

RunningAnalysis CAnalysisPluginThread::Running() const {
  // The copy is made under the lock, so the title and the plugin name in it belong to the same
  // run.
  std::lock_guard<std::mutex> held(runningLock_);
  return running_;
}

void CAnalysisPluginThread::Run() {
  log_.Info(L"AnalysisPluginThread start");
  platform::SetCurrentThreadLowestPriority();
  // A stop during the starting pause ends the thread before any plugin is looked for.
  if (queue_.WaitForStop(context_.startPause)) {
    queue_.Idle();
    log_.Info(L"AnalysisPluginThread end");
    return;
  }
  AnalysisPluginList plugins;
  EnumAnalysisPlugins(log_.Get(), plugins);
  if (plugins.empty()) {
    log_.Error(L"No analysis plugin found. AnalysisPluginThread abort");
    return;
  }
  while (const auto index = queue_.Take()) {
    // An index for which ClipAt gives no clip is skipped, and the loop goes on with the next one.
    if (IYolClipInfo* clip = ClipAt(*index)) Analyse(*index, clip, plugins);
    if (queue_.WaitForStop(std::chrono::milliseconds(1))) break;
  }
  queue_.Idle();
  log_.Info(L"AnalysisPluginThread end");
}

std::vector<std::shared_ptr<ANALYSIS_PLUGIN_INFO>> CAnalysisPluginThread::TargetsOf(
    IYolClipInfo* clip, const AnalysisPluginList& plugins) const {
  std::vector<std::shared_ptr<ANALYSIS_PLUGIN_INFO>> targets;
  auto* store = static_cast<IYolCatalogInfoManager*>(clip->GetOwner());
  if (!store) return targets;
  for (ULONG i = 0; i < clip->GetPresetCount(); ++i) {
    LPCWSTR name = clip->GetPresetName(i);
    platform::ComPtr<IYolCatalogInfo> preset;
    platform::ComPtr<IYolWatchFolderSetting> folder;
    // The order of the tests matters: the preset is used only once GetCatalogInfo has succeeded. A
    // preset that fails at any step is skipped and the remaining ones still count.
    if (!name || FAILED(store->GetCatalogInfo(name, preset.ReleaseAndGetAddressOf())) ||
        FAILED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) || !folder)
      continue;
    // A missing name becomes an empty text, which the loop below never matches, not even with a
    // plugin whose own name is empty.
    const std::wstring chosen = folder->GetAnalysisPluginName() ? folder->GetAnalysisPluginName() : L"";
    for (const auto& plugin : plugins)
      if (!chosen.empty() && EqualIgnoringCase(plugin->PluginName, chosen)) {
        // The first plugin of that name wins, so a preset adds at most one target. Two presets
        // that choose the same plugin add it twice; for the second, Analyse starts no process if
        // the result file exists by then.
        targets.push_back(plugin);
        break;
      }
  }
  return targets;
}

bool CAnalysisPluginThread::Analyse(int index, IYolClipInfo* clip, const AnalysisPluginList& plugins) {
  const auto targets = TargetsOf(clip, plugins);
  if (targets.empty()) {
    log_.Debug(L"AnalysisPluginThread - No target plugin found for clip %d", index);
    return false;
  }
  const std::vector<std::wstring> movies = MoviesOf(clip);
  if (movies.empty()) {
    log_.Debug(L"AnalysisPluginThread - No movie file found for clip %d", index);
    return false;
  }
  bool done = false;
  for (const std::wstring& movie : movies) {
    // Checked here and for each plugin, so a stop starts no further process. Work finished before
    // it still counts towards done.
    if (queue_.Stopped()) break;
    log_.Debug(L"AnalysisPluginThread - MovieFilePath : %s", PathForLog(movie.c_str()).c_str());
    for (const auto& target : targets) {
      if (queue_.Stopped()) break;
      if (!IsPlainNamePart(target->PluginName) || !IsPlainNamePart(target->Type)) {
        log_.Warn(L"AnalysisPluginThread - refused plugin name or type");
        continue;
      }
      // The type is appended to the movie's full name, extension included: "0001.mp4" with plugin
      // "Trace" and type "csv" gives "0001.mp4.Trace.csv".
      const std::wstring result = movie + L"." + target->PluginName + L"." + target->Type;
      std::error_code error;
      // With the error code this call does not throw; a path that cannot be examined counts as not
      // existing, and the plugin is run.
      if (std::filesystem::exists(platform::WideToUtf8(result), error)) {
        log_.Debug(L"AnalysisPluginThread - Plugin file exists : %s", PathForLog(result.c_str()).c_str());
        done = true;
        continue;
      }
      const std::wstring title = clip->GetTitle() ? clip->GetTitle() : L"";
      queue_.SetWorking(title);
      {
        std::lock_guard<std::mutex> held(runningLock_);
        // An untitled clip is shown as a space, which keeps it apart from the empty value that
        // stands for no run. The lock covers only the assignment, so Running does not wait for the
        // plugin to finish.
        running_ = {title.empty() ? L" " : title, target->DisplayName};
      }
      PluginRunOptions options;
      options.stop = &pluginStop_;
      options.grace = context_.grace;
      const HRESULT ran = ExecuteProcessWithStopControl(target->InstallPath, {movie}, log_.Get(), options);
      {
        std::lock_guard<std::mutex> held(runningLock_);
        running_ = {};
      }
      // One success is enough: with two movies and two plugins, three failures and one success
      // still mark the clip.
      if (SUCCEEDED(ran)) done = true;
    }
  }
  if (!done) return false;
  if (const auto setter = platform::QueryAs<IYolClipInfoSetter>(clip)) {
    // The flag is added to the type the clip has now, so its other bits, such as kClipType3D, are
    // kept.
    setter->SetClipType(clip->GetClipType() | kClipTypeAnalysed);
    platform::ui::PostMessage(context_.window, WM_CLIP_ITEM_UPDATED, static_cast<WPARAM>(index), 0);
  }
  return true;
}
