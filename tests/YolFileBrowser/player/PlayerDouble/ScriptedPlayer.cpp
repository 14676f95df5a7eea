// A player core for the launcher's tests: its player makes the calls the
// real player makes on the server interface, on the files it is scripted
// with, and records what it was given.

#include "ScriptedPlayer.h"

#include <fstream>
#include <sstream>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

// The state is one static object inside the library, so the players, the two loop hooks and the
// tests all work on the same script and record. GetScriptedPlayer hands out its address, which
// stays good while the library is loaded; a test can therefore reset it by plain assignment.
ScriptedPlayer& State() {
  static ScriptedPlayer state;
  return state;
}

// A file that cannot be opened gives an empty string, not an error, so a download that wrote
// nothing shows up as an empty entry in the record.
std::string ReadFile(const std::wstring& path) {
  std::ifstream file(platform::WideToUtf8(path), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::wstring& path, const std::string& text) {
  std::ofstream(platform::WideToUtf8(path), std::ios::binary) << text;
}

// The one open player: its end callback and its server interface.
struct OpenState {
  JovPlayerEndCallback endCallback = nullptr;
  void* context = nullptr;
  platform::ComPtr<IServerApi> serverApi;
};

// Kept apart from State(), so resetting the script and the record does not close a player. A
// second successful OpenPlayer replaces the first one's entry.
OpenState& Open() {
  static OpenState open;
  return open;
}

class ScriptedFilePlayer final : public platform::ComObject<IJovFilePlayer> {
 public:
  HRESULT OpenPlayer(JovPlayerEndCallback endCallback, void* context, LPCWSTR commandLine, IServerApi* serverApi,
                     HWND* frame) noexcept override {
    ScriptedPlayerRecord& record = State().record;
    record.commandLine = commandLine ? commandLine : L"";
    record.serverApiGiven = serverApi != nullptr;
    // The command line is recorded before this point, so a scripted failure still shows what was
    // given. Nothing is stored in Open(), so a later CloseScriptedPlayer makes no call for this
    // player.
    if (FAILED(State().script.openResult)) return State().script.openResult;
    *frame = nullptr;
    Open() = {endCallback, context, platform::ComPtr<IServerApi>(serverApi)};
    if (!serverApi) return S_OK;
    const std::wstring folder = State().script.exchangeFolder;
    serverApi->SetFrameWindow(nullptr);
    // Results are stored in call order: mask, content parser, start log, in/out and marker
    // download. Closing appends in/out upload, marker upload and end log, which makes eight for a
    // whole session.
    record.serverResults.push_back(serverApi->DownloadMaskPreset((folder + L"/mask.xml").c_str()));
    record.serverResults.push_back(serverApi->SetContentParser(nullptr));
    record.serverResults.push_back(serverApi->WritePlayStartLog());
    record.serverResults.push_back(serverApi->DownloadInout((folder + L"/inout-down.xml").c_str()));
    record.inOutDownload = ReadFile(folder + L"/inout-down.xml");
    record.serverResults.push_back(serverApi->DownloadUserMarker((folder + L"/marker-down.xml").c_str()));
    record.markerDownload = ReadFile(folder + L"/marker-down.xml");
    return S_OK;
  }

  HRESULT ShowSettings(HWND parent, BOOL disableExporter) noexcept override {
    ++State().record.settingsShown;
    State().record.settingsParent = parent;
    State().record.exporterDisabled = disableExporter;
    return S_OK;
  }
};

}  // namespace

PLATFORM_EXPORT HRESULT CreateJovFilePlayer(IJovFilePlayer** player, IJovProductPlayerSetting*, IJovLogWriter*,
                                            IJovPlayerSetting*) {
  // Counted before the scripted result is looked at, so zero means that the library was never
  // asked for a player.
  ++State().record.created;
  if (FAILED(State().script.createResult)) return State().script.createResult;
  return platform::CreateComObject<ScriptedFilePlayer>(player, platform::NoInit{});
}

PLATFORM_EXPORT BOOL FilterDllMsg_FilePlayer(MSG* message) {
  State().record.filtered.push_back(message->message);
  return message->message == WM_KEYDOWN ? TRUE : FALSE;
}

PLATFORM_EXPORT void ProcessDllIdle_FilePlayer() { ++State().record.idleCalls; }

PLATFORM_EXPORT ScriptedPlayer* GetScriptedPlayer() { return &State(); }

PLATFORM_EXPORT void CloseScriptedPlayer() {
  // Moving only copies the raw callback and context, so it takes the explicit reset below to make
  // a second close, or one made from inside a callback, find nothing open.
  OpenState open = std::move(Open());
  Open() = {};
  if (open.serverApi) {
    const std::wstring folder = State().script.exchangeFolder;
    WriteFile(folder + L"/inout-up.xml", State().script.inOutUpload);
    WriteFile(folder + L"/marker-up.xml", State().script.markerUpload);
    State().record.serverResults.push_back(open.serverApi->UploadInout((folder + L"/inout-up.xml").c_str()));
    State().record.serverResults.push_back(open.serverApi->UploadUserMarker((folder + L"/marker-up.xml").c_str()));
    State().record.serverResults.push_back(open.serverApi->WritePlayEndLog());
    // Let go before the end callback, so the browser ends its session with no reference left in
    // the player.
    open.serverApi = nullptr;
  }
  if (open.endCallback) open.endCallback(open.context);
}
