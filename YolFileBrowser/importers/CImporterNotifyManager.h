#pragma once
// The one receiver of every importer's notifications while the content
// window runs a check, and the thread "ImporterNotifyManageThread" that turns
// them into messages to the window (ImporterMessages.h), paced so that the
// window is never flooded while many files are parsed: an update cycle posts
// WM_CHECK_IMPORTER_CLIP_INFO_UPDATE, waits until the window hands the event
// back, then rests; updates reported meanwhile collapse into one more cycle.
//
// Each check run has its own generation, carried in the callback context:
// reports of an ended run are dropped, so a run that was stopped can never
// finish the next one.
//
// Threads: the callback runs on the importers' check threads, possibly at the
// same time; the other operations run on the UI thread. One lock guards the
// run state, the parsing text and the clips waiting for the window.

#include <deque>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "YolImporter.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class CImporterNotifyManager {
 public:
  static constexpr DWORD kUpdateCycleRestMs = 1000;

  // updateCycleRestMs: how long the thread rests after each update cycle.
  CImporterNotifyManager(IJovLogWriter* log, HWND window, DWORD updateCycleRestMs = kUpdateCycleRestMs);
  CImporterNotifyManager(const CImporterNotifyManager&) = delete;
  CImporterNotifyManager& operator=(const CImporterNotifyManager&) = delete;
  // Stops the thread (ending any wait for the hand-back) and releases the
  // clips the window has not taken.
  virtual ~CImporterNotifyManager();

  // Starts the thread; S_FALSE when it runs already, E_OUTOFMEMORY or E_FAIL
  // when it cannot be made.
  [[nodiscard]] HRESULT Start();

  // Ends the current run and begins one of importerCount importers. Hand the
  // answer to each importer's StartCheck as the context of NotifyCallback.
  void* BeginRun(LONG importerCount);
  // Ends the current run once the window has stopped its importers' checks:
  // pending update and done signals are dropped and the count and the
  // parsing text reset; later reports of the run are dropped.
  void EndRun();

  // The CheckClipInfoNotifyCallback to hand each importer; always 0.
  static HRESULT NotifyCallback(IYolImporter* importer, ULONG kind, const wchar_t* text, void* context);

  // The file most recently reported as being parsed; empty when no check runs.
  std::wstring GetParsingFileName() const;

  // The clip of a WM_CHECK_CLIP_STATUS_UPDATE message, with the reference kept
  // for it since the report; null when no such message is waiting.
  platform::ComPtr<IYolClipInfo> TakeStatusClip(WPARAM clip);

 private:
  struct RunTicket {
    CImporterNotifyManager* manager;
    ULONGLONG generation;
  };

  void OnNotify(const RunTicket& run, IYolImporter* importer, ULONG kind, const wchar_t* text);
  void OnUpdate(const RunTicket& run, IYolImporter* importer);
  void OnCheckDone(const RunTicket& run, IYolImporter* importer);
  void OnClipStatusUpdate(const RunTicket& run, const wchar_t* text);
  bool IsCurrent(const RunTicket& run) const { return run.generation == generation_; }

  void ThreadMain();
  // False when the manager is stopping.
  bool RunUpdateCycle();
  void PostDone();

  const CJovLog log_;
  const HWND window_;
  const DWORD updateCycleRestMs_;
  platform::Event stop_{platform::Event::ResetMode::Manual};
  platform::Event update_{platform::Event::ResetMode::Automatic};
  platform::Event done_{platform::Event::ResetMode::Automatic};
  platform::Event handBack_{platform::Event::ResetMode::Manual};
  std::thread thread_;

  mutable CCritSec lock_;
  ULONGLONG generation_ = 0;
  // Every ticket handed out stays valid while the manager lives: an importer
  // that leaves its check running may still report with an old one.
  std::deque<RunTicket> runs_;
  LONG runningCount_ = 0;
  std::set<IYolImporter*> finishedImporters_;
  ULONGLONG updateGeneration_ = 0;
  ULONGLONG doneGeneration_ = 0;
  std::wstring parsingText_;
  std::vector<platform::ComPtr<IYolClipInfo>> statusClips_;
};
