#pragma once
// The importer of generic movie files: every movie file found under the
// search folders of a preset becomes a clip of its own, identified by the
// checksum of its head and path. The base class does the work; a subclass
// names the importer, decides which streams it accepts and which record
// class it builds.
//
// Threads: the browser's threads call the contract; one check thread at the
// lowest priority walks the folders, and each new file is opened on a
// worker thread under a time limit, a worker given up on being left to end
// its parse. While the worker parses one new file of a folder, the check
// thread reads the head of the next and hands it on. The list lock guards
// both clip lists and the path index; the callback is always called without
// it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RovaFileReader.h"
#include "YolImMovieFile/CClipInfoParser.h"
#include "YolImMovieFile/ParseWorkerThread.h"
#include "YolImMovieFile/ReaderChoice.h"
#include "YolImporter.h"
#include "YolImporterClipServices.h"
#include "common/importers/ImporterCheckThread.h"
#include "common/importers/ImporterClipLists.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CYolImBaseMovieFile
    : public platform::ComObject<IYolImporter, IYolImporter3, IYolImporter4, IYolImporterClipCheckSumUpdater,
                                 IYolImporterClipRename, IYolImporterFileNames> {
 public:
  CYolImBaseMovieFile(IYolProductBrowserSetting* product, IJovLogWriter* log);
  ~CYolImBaseMovieFile() override;

  // Creates the reader engine kept for extension tests; the importer does
  // not exist without it.
  [[nodiscard]] virtual HRESULT Init();
  // Stops the check, ends every parse worker and empties the lists.
  virtual void Term();

  // A face the importer does not offer leaves a null pointer behind.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  // IYolImporter (GetImporterDesc is the subclass's)
  HRESULT ClearClips() noexcept override;
  HRESULT RegisterClips(ULONG count, IYolClipInfo** clips) noexcept override;
  HRESULT RemoveClip(IYolClipInfo* clip) noexcept override;
  ULONG GetClipCount() noexcept override;
  HRESULT GetClip(ULONG index, IYolClipInfo** clip) noexcept override;
  // S_FALSE, changing nothing, while a check thread runs.
  HRESULT StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept override;
  HRESULT StopCheck() noexcept override;
  HRESULT CommitCheck() noexcept override;
  HRESULT AddFolder(IYolWatchFolderSetting* folder) noexcept override;
  HRESULT ClearFolders() noexcept override;

  // IYolImporter3, IYolImporter4
  HRESULT SetFileReaderType(INT type) noexcept override;
  HRESULT SetFileReaderUseIndexMode(INT useIndexMode) noexcept override;
  HRESULT SetFileReaderUseTimeBasedSeek(INT useTimeBasedSeek) noexcept override;

  // IYolImporterClipCheckSumUpdater: the copy's checksum for its own path,
  // raised by 4096 until it differs from every checksum in use.
  HRESULT UpdateCheckSum(IYolClipInfo* clip, ULONG count, const LONG* checkSumsInUse) noexcept override;

  // IYolImporterClipRename
  HRESULT Rename(IYolClipInfo* clip, const wchar_t* newName, ULONG count, const LONG* checkSums) noexcept override;

  // IYolImporterFileNames: the names the check parses.
  BOOL TakesFileName(LPCWSTR name) noexcept override;

 protected:
  virtual INT IsStillImageAllowed() = 0;
  // E_FAIL for a file the importer never reads, whatever its extension.
  [[nodiscard]] virtual HRESULT CheckFileName(const std::wstring& path);
  // Whether the opened file's streams make a clip of this importer.
  [[nodiscard]] virtual HRESULT CheckStreamFormat(IRovaFileReader* reader) = 0;
  [[nodiscard]] virtual HRESULT CreateClipInfo(IYolClipInfo** clip, const MovieClipOrigin& origin,
                                               const std::wstring& path, IRovaFileReader* reader, LONG status,
                                               DWORD checkSum);
  // How long one parse may take.
  virtual DWORD ParseTimeLimit(LONGLONG fileSize) { return ParseTimeLimitMs(fileSize); }

  const std::wstring& Name() const { return name_; }
  const CJovLog& Log() const { return log_; }
  IYolProductBrowserSetting* Product() const { return product_.Get(); }

 private:
  struct ParseJob;
  struct ParseWorker {
    std::shared_ptr<ParseJob> job;
    std::unique_ptr<CParseWorkerThread> thread;
  };
  using PathList = std::vector<std::wstring>;
  // The folders one walk has entered, by device and inode.
  using VisitedFolders = std::set<std::pair<std::uint64_t, std::uint64_t>>;

  // Check thread (CYolImBaseMovieFileCheck.cpp).
  void FileCheckThread();
  void RebuildPathIndex();
  [[nodiscard]] HRESULT ParseFolder(IYolWatchFolderSetting* folder, const std::wstring& path, bool subFolders,
                                    PathList& deferred, VisitedFolders& visited);
  // The files of one folder, each name joined to the folder's prefix.
  [[nodiscard]] HRESULT ParseFileList(IYolWatchFolderSetting* folder, const std::wstring& prefix, const PathList& names,
                                      PathList& deferred);
  // Decides on one file. The parse of a new file may still run when it
  // returns, with at most leftRunning parses in flight.
  void CheckFile(IYolWatchFolderSetting* folder, const std::wstring& path, std::size_t leftRunning);
  [[nodiscard]] bool IsRegisteredClip(IYolWatchFolderSetting* folder, const std::wstring& path, DWORD& checkSum,
                                      LONGLONG fileSize, bool& changed);
  // A known clip whose file the check could not read stays published.
  void KeepUnreadableClips(const std::wstring& path);
  IYolClipInfo* FindPublishedByPath(const std::wstring& path) const;
  void NotifyUpdateWhenDue();
  void Notify(ULONG kind, const wchar_t* text);
  bool Stopping() const;

  // Parsing (CYolImBaseMovieFileParse.cpp).
  // Hands the file to the worker; E_FAIL when no worker could be started.
  [[nodiscard]] HRESULT StartParse(IYolWatchFolderSetting* folder, const std::wstring& path, DWORD checkSum,
                                   LONGLONG fileSize, bool changed);
  [[nodiscard]] bool PostParse(const std::shared_ptr<ParseJob>& job);
  // Collects the oldest parses until at most leftRunning are in flight; each
  // clip entered may bring an update.
  void CollectParses(std::size_t leftRunning);
  // Waits for the oldest parse in flight up to its time limit or the stop;
  // S_OK when its clip was entered into the check result.
  [[nodiscard]] HRESULT FinishParse();
  // Gives up on a parse that has begun: its thread is left to end it.
  void AbandonParse(const std::shared_ptr<ParseJob>& job);
  // Gives up on every parse in flight; those not begun never begin.
  void AbandonParses();
  // Posts again the last notBegun parses in flight, which the worker was
  // told to drop.
  void RepostParses(std::size_t notBegun);
  void FileReaderThread(const std::shared_ptr<ParseJob>& job);
  [[nodiscard]] HRESULT EnterTimedOutFile(const ParseJob& job);
  [[nodiscard]] HRESULT CreateClip(const ParseJob& job, IRovaFileReader* reader, LONG status);
  [[nodiscard]] HRESULT UpdateClip(const ParseJob& job, IRovaFileReader* reader, LONG status);
  void ReapParseWorkers(bool wait);

  // Path index, under the list lock.
  void IndexClipPaths(IYolClipInfo* clip, DWORD key);
  void UnindexClipPaths(IYolClipInfo* clip, DWORD key);

  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::wstring name_;
  std::wstring idText_;
  GUID id_{};
  std::vector<platform::ComPtr<IYolWatchFolderSetting>> folders_;
  CheckClipInfoNotifyCallback callback_ = nullptr;
  void* context_ = nullptr;
  CImporterCheckThread checkThread_;
  std::atomic<bool> checkRunning_{false};
  std::atomic<DWORD> lastUpdateTime_{0};
  platform::ComPtr<IRovaFileReader> extensionReader_;
  // The check thread's worker for the parses of its check, while none of
  // them was given up on.
  std::unique_ptr<CParseWorkerThread> readerThread_;
  // The parses posted to readerThread_ and not yet collected, oldest first.
  std::deque<std::shared_ptr<ParseJob>> parses_;
  // Workers whose parse was given up on (stopped or out of time); they end
  // soon after their cancel event and are joined by the check thread or Term.
  std::vector<ParseWorker> abandoned_;

  CCritSec listLock_;
  // Path CRC (of the path's UTF-16 code units, case kept) to the key of the
  // clip entered under it: the walk's cheap test for files seen before, and
  // the way to a published clip by its path.
  std::multimap<DWORD, DWORD> pathIndex_;
  CImporterClipLists lists_;

  MovieReaderSettings reader_;
};
