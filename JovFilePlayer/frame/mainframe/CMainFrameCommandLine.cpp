// The frame's command line: what OpenPlayer was given, opened once the
// frame has been made.
#include <algorithm>

#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/PlayerArguments.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"
#include "common/text/WindowsCommandLine.h"
#include "platform/ui/MessageBox.h"

namespace {

// Opens what the command line names, after the frame has been made. The line is split into
// arguments, logged in masked form and parsed; in client mode the server helper is then built and
// loads its settings before the clip opens. A misplaced option is reported but does not stop the
// parsed paths from opening. The line, the arguments and the parsed password are overwritten when
// done with, so a second call finds an empty line and returns.
constexpr UINT kStringIncorrectOption = 178;

void Wipe(std::wstring& secret) {
  std::fill(secret.begin(), secret.end(), L'\0');
  secret.clear();
}

}  // namespace

void CMainFrame::OnOpenCommandLine() {
  update();
  if (commandLine_.empty()) return;
  std::vector<std::wstring> arguments = SplitWindowsCommandLine(commandLine_);
  // The line is not needed again and may hold the content's password.
  Wipe(commandLine_);
  log_.Info(L"command line : %s", ArgumentsForLog(arguments).c_str());
  const std::vector<std::wstring> shown = MaskedArguments(arguments);
  for (std::size_t i = 1; i < shown.size(); ++i) log_.Info(L"arg[%d] : %s", static_cast<int>(i), shown[i].c_str());

  PlayerArguments parsed = ParsePlayerArguments(arguments);
  if (!parsed.misplacedOption.empty()) {
    // When a password was due, the misplaced text may be the password itself, so the log and the
    // message box get the mask.
    const std::wstring option = parsed.passwordWasDue ? std::wstring(kPasswordMask) : parsed.misplacedOption;
    log_.Warn(L"no option value %s", option.c_str());
    const std::wstring message = FormatPlayerString(kStringIncorrectOption, option.c_str());
    log_.Error(L"%s", message.c_str());
    ShowError(message, MB_ICONINFORMATION);
  }

  if (InClientMode()) {
    if (dropTarget_) dropTarget_->SetRefuseAll(TRUE);
    serverHelper_ = std::make_unique<CServerSerializeHelper>(log_.Get(), server_.Get(), settings_.Get(), product_.Get(),
                                                             maskPresets_, exporters_);
    // The local settings stay where a download fails; the helper logs it.
    (void)serverHelper_->LoadMaskPresetFromWebApi();
    (void)serverHelper_->LoadExporterSettingFromWebApi();
  }
  if (!parsed.paths.empty()) {
    if (FAILED(OpenFileList(parsed.paths, parsed.password)))
      log_.Error(L"file open failed");
    else
      AfterOpen();
  }
  Wipe(parsed.password);
  for (std::wstring& argument : arguments) Wipe(argument);
  // Sent in client mode whether the open succeeded, failed or had no paths.
  if (InClientMode()) server_->NotifyStartupOpenDone();
}
