/*
 * Turns a button's target text into a running program or an opened document. RunCustomButtonTarget
 * has ResolveCustomButtonTarget settle on one path and its kind, then either splits the options
 * and starts a detached process or hands the path to the desktop. A default CustomButtonTarget
 * means refused, so each early "return {}" is a refusal.
 */
#include "YolFileBrowser/panels/CCustomButtonLaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <system_error>

#include "common/log/JovLog.h"
#include "common/text/WindowsCommandLine.h"
#include "platform/text/Utf.h"
#include "platform/ui/DocumentOpener.h"

namespace {

// Inner steps back are folded first: bin/../tool passes as tool, while bin/../../tool leaves
// ../tool and is refused.
bool StaysInside(const std::filesystem::path& relative) {
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return false;
  for (const auto& part : relative.lexically_normal()) {
    if (part == "..") return false;
  }
  return true;
}

bool IsExecutableFile(const std::filesystem::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

CustomButtonTarget ResolveCustomButtonTarget(const std::wstring& targetPath,
                                             const std::filesystem::path& programFolder) {
  if (targetPath.empty()) return {};
  const std::filesystem::path given(platform::WideToUtf8(targetPath));
  std::filesystem::path path;
  if (given.is_absolute()) {
    path = given.lexically_normal();
  } else if (StaysInside(given)) {
    path = (programFolder / given).lexically_normal();
  } else {
    return {};
  }
  // Tested before the document type, so an executable file of an openable type is started, not
  // opened.
  if (IsExecutableFile(path)) return {CustomButtonTargetKind::Program, path};
  if (platform::ui::IsOpenableDocument(platform::Utf8ToWide(path.string())))
    return {CustomButtonTargetKind::Document, path};
  return {};
}

std::vector<std::wstring> SplitCustomButtonOptions(const std::wstring& options) {
  // The splitter reads its first argument as a program name, without the
  // escapes of the others; an empty quoted name stands in for it.
  std::vector<std::wstring> arguments = SplitWindowsCommandLine(L"\"\" " + options);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

// Arguments travel as a list, so one that holds blanks stays one argument. S_OK tells that the
// process started, not how it ended; error may be null and is written only on failure.
HRESULT StartDetachedProgram(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                             std::wstring* error) {
  QStringList list;
  for (const std::wstring& argument : arguments) list.append(QString::fromStdWString(argument));
  QProcess process;
  process.setProgram(QString::fromStdString(program.string()));
  process.setArguments(list);
  if (process.startDetached()) return S_OK;
  if (error) *error = process.errorString().toStdWString();
  return E_FAIL;
}

HRESULT RunCustomButtonTarget(ICustomButtonInfo& info, const std::filesystem::path& programFolder, IJovLogWriter* log) {
  const CJovLog logger(log);
  const LPCWSTR targetPath = info.GetTargetPath();
  // A null target is S_FALSE, which is no failure to the caller; an empty text goes on and ends as
  // refused.
  if (!targetPath) return S_FALSE;
  const CustomButtonTarget target = ResolveCustomButtonTarget(targetPath, programFolder);
  const std::wstring path = platform::Utf8ToWide(target.path.string());
  switch (target.kind) {
    case CustomButtonTargetKind::Program: {
      const LPCWSTR option = info.GetTargetOption();
      // A null option must become empty text, as a std::wstring cannot be built from null.
      const std::vector<std::wstring> arguments = SplitCustomButtonOptions(option ? option : L"");
      logger.Info(L"custom button starts %s with %zu arguments", path.c_str(), arguments.size());
      std::wstring error;
      const HRESULT hr = StartDetachedProgram(target.path, arguments, &error);
      if (FAILED(hr)) logger.Error(L"custom button program failed to start : %s (%s)", path.c_str(), error.c_str());
      return hr;
    }
    case CustomButtonTargetKind::Document:
      logger.Info(L"custom button opens %s", path.c_str());
      if (platform::ui::OpenDocument(path)) return S_OK;
      logger.Error(L"custom button document failed to open : %s", path.c_str());
      return E_FAIL;
    case CustomButtonTargetKind::Refused:
      break;
  }
  // Only a refused target gets here. Its path is empty, so the log shows the configured text
  // instead.
  logger.Error(L"custom button target refused : %s", targetPath);
  return E_ACCESSDENIED;
}
