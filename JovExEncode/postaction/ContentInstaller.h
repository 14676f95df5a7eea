#pragma once
// The post action "Register with SORVAND": the files of a finished export
// are described in a content description file (the open clip's content
// with one channel per job) and handed to the outside content installer,
// which registers them with the content server.
//
// The installer is found through its App Paths entry of the registry
// store, started with an argument vector, given the user code and the
// ticket on its standard input ("-u -" and "-t -", one line each in that
// order), and waited for off the UI thread for at most a time limit; at the
// limit it is ended. The work files stay in dated folders below the
// product's temp folder, which later runs remove after seven days.
//
// Threads: the UI thread; the wait is a thread of the run's own.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "JovExEncode/codingprocess/EncodeJobInfo.h"
#include "JovExEncode/outsideprogram/CProgramWatch.h"
#include "JovExEncode/postaction/ContentInstallerInfo.h"
#include "JovLogWriter.h"
#include "common/content/ContentParserClient.h"
#include "common/log/JovLog.h"
#include "platform/ui/Handle.h"

// How long the installer may take to register an export.
inline constexpr std::chrono::milliseconds kContentInstallerTimeLimit = std::chrono::minutes(30);

// The installer's path; E_FAIL, logged, when it is not registered or names
// no trusted program.
[[nodiscard]] HRESULT FindContentInstaller(IJovLogWriter* log, std::wstring& path);

// What starting the installer takes: its arguments, its standard input and
// the command line as the log shows it (without the server, user code and
// ticket options).
struct ContentInstallerCommand {
  std::vector<std::string> arguments;
  std::string input;
  std::wstring logged;
};
// E_INVALIDARG when a text of args holds a control character, which the
// installer's lines could not carry.
[[nodiscard]] HRESULT BuildContentInstallerCommand(const std::wstring& installer, const std::wstring& workFile,
                                                   const CONTENT_INSTALLER_ARG_INFO* args,
                                                   ContentInstallerCommand& command);

// Removes the dated work folders older than seven days.
void DeleteOldWorkFolders(IJovLogWriter* log, const std::wstring& tempFolder);

class CContentInstallerRun {
 public:
  // parent owns the message boxes and receives finishedMessage once the
  // installer has ended; readerType chooses the reader engine's open flags
  // for the output files, as on the export page.
  CContentInstallerRun(HWND parent, IJovLogWriter* log, INT readerType, std::chrono::milliseconds timeLimit,
                       UINT finishedMessage);
  // Ends an installer that still runs.
  ~CContentInstallerRun();
  CContentInstallerRun(const CContentInstallerRun&) = delete;
  CContentInstallerRun& operator=(const CContentInstallerRun&) = delete;

  // Writes the content file of the jobs and starts the installer on it: S_OK
  // once it runs, after which Finish gives its result; a failure when a step
  // before failed (logged, and shown where the step talks to the user).
  [[nodiscard]] HRESULT RunContentInstaller(IUnknown* hostParser, const std::wstring& tempFolder,
                                            const CONTENT_INSTALLER_ARG_INFO* args, const EncodeJobList& jobs);
  // S_OK when the installer ended with exit code 0; waits for its end when
  // it has not ended yet.
  [[nodiscard]] HRESULT Finish();

  // The content file of the run; empty before RunContentInstaller got that far.
  const std::wstring& WorkFile() const { return workFile_; }

 private:
  [[nodiscard]] HRESULT PrepareContentFile(const std::wstring& tempFolder);
  [[nodiscard]] HRESULT LoadContentParser();
  [[nodiscard]] HRESULT WriteContentFile(IUnknown* hostParser, const EncodeJobList& jobs);
  [[nodiscard]] HRESULT ExecContentInstaller(const CONTENT_INSTALLER_ARG_INFO* args);

  const HWND parent_;
  const CJovLog log_;
  const INT readerType_;
  const std::chrono::milliseconds timeLimit_;
  const UINT finishedMessage_;
  CContentParserClient parser_;
  std::wstring workFile_;
  std::unique_ptr<CProgramWatch> watch_;
};
