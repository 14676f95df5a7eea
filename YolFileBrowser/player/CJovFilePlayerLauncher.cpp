#include "YolFileBrowser/player/CJovFilePlayerLauncher.h"

#include <QWidget>

#include "JovProductPlayerSetting.h"
#include "YolFileBrowser/player/CSovBrwApi.h"
#include "YolFileBrowser/player/PlayerCommandLine.h"
#include "YolFileBrowser/player/PlayerStrings.h"
#include "YolFileBrowser/player/TempContentFile.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Module.h"

namespace {

// The player core's factory and loop hooks; its library is kept loaded
// from then on.
[[nodiscard]] HRESULT LoadPlayerFactory(const std::wstring& library, CreateJovFilePlayerFunction& factory,
                                        PlayerHooks& hooks) {
  platform::Module module;
  const HRESULT hr = library.find(L'/') == std::wstring::npos ? module.Load(library)
                                                              : module.LoadPath(platform::PathFromWide(library));
  if (FAILED(hr)) return hr;
  factory = module.Export<CreateJovFilePlayerFunction>("CreateJovFilePlayer");
  if (!factory) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  const auto filter = module.Export<FilterDllMsgFilePlayerFunction>("FilterDllMsg_FilePlayer");
  const auto idle = module.Export<ProcessDllIdleFilePlayerFunction>("ProcessDllIdle_FilePlayer");
  if (filter && idle) hooks = PlayerHooks{filter, idle};
  module.Leak();
  return S_OK;
}

void ShowWindow(HWND window, bool show) {
  // A handle without a widget is ignored.
  if (QWidget* widget = platform::ui::WidgetOf(window)) widget->setVisible(show);
}

}  // namespace

HRESULT CreateJovFilePlayerLauncher(IYolPlayerLauncher** launcher, std::shared_ptr<CBrowserSetting> settings,
                                    IJovLogWriter* log, IYolProductBrowserSetting* product,
                                    IJovPlayerSetting* playerSetting, LPCWSTR playerLibrary, PlayerHooksSink hooks) {
  return platform::CreateComObject<CJovFilePlayerLauncher>(
      launcher, platform::NoInit{}, std::move(settings), log, product, playerSetting,
      std::wstring(playerLibrary ? playerLibrary : L""), std::move(hooks));
}

CJovFilePlayerLauncher::CJovFilePlayerLauncher(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                                               IYolProductBrowserSetting* product, IJovPlayerSetting* playerSetting,
                                               std::wstring playerLibrary, PlayerHooksSink hooks)
    : settings_(std::move(settings)),
      log_(log),
      product_(product),
      playerSetting_(playerSetting),
      playerLibrary_(std::move(playerLibrary)),
      hooks_(std::move(hooks)) {}

// A library that fails to load is logged and shown to the user, while a failure of the factory
// itself is only returned.
HRESULT CJovFilePlayerLauncher::CreatePlayer(platform::ComPtr<IJovFilePlayer>& player, HWND owner) {
  CreateJovFilePlayerFunction factory = nullptr;
  PlayerHooks hooks;
  if (const HRESULT hr = LoadPlayerFactory(playerLibrary_, factory, hooks); FAILED(hr)) {
    log_.Error(L"player library cannot be loaded : %s", playerLibrary_.c_str());
    ShowPlayerError(owner, kPlayerStringPlayerMissing);
    return hr;
  }
  // The hooks are handed over before the factory runs, so they are in place by the time a player
  // exists.
  if (hooks_ && hooks.filter) hooks_(std::move(hooks));
  // Without a product, or with one that lacks this interface, the factory gets a null identity.
  const auto identity = product_ ? platform::QueryAs<IJovProductPlayerSetting>(product_.Get()) : nullptr;
  return factory(player.ReleaseAndGetAddressOf(), identity.Get(), log_.Get(), playerSetting_.Get());
}

HRESULT CJovFilePlayerLauncher::StartPlayer(std::shared_ptr<PlayerLaunchParam> param) noexcept {
  if (!param || !param->clip) return E_INVALIDARG;
  return platform::GuardResult([&] {
    log_.Info(L"Start Player");
    param_ = std::move(param);
    return Start();
  });
}

HRESULT CJovFilePlayerLauncher::Start() {
  std::wstring contentFile;
  const std::wstring temporaryFolder = product_ && product_->GetTempFolder() ? product_->GetTempFolder() : L"";
  if (const HRESULT hr =
          CreateTempContentFile(settings_, log_.Get(), param_->clip.Get(), param_->encryptionPassword, param_->userName,
                                param_->password, temporaryFolder, param_->mainWindow, contentFile);
      FAILED(hr))
    return hr;
  commandLine_ = InProcessPlayerCommandLine(contentFile, param_->encryptionPassword);

  platform::ComPtr<IJovFilePlayer> player;
  if (const HRESULT hr = CreatePlayer(player, param_->mainWindow); FAILED(hr)) return hr;
  platform::ComPtr<IServerApi> serverApi;
  if (const HRESULT hr = CSovBrwApi::Init(serverApi.ReleaseAndGetAddressOf(), settings_, log_.Get(), product_.Get(),
                                          param_->clip.Get());
      FAILED(hr))
    return hr;
  HWND frame = nullptr;
  if (const HRESULT hr = player->OpenPlayer(&CJovFilePlayerLauncher::OnPlayerClosed, this, commandLine_.c_str(),
                                            serverApi.Get(), &frame);
      FAILED(hr))
    return hr;
  // Held until the player's end callback, which may come after the content
  // window has let the launcher go.
  AddRef();
  ShowWindow(param_->mainWindow, false);
  return S_OK;
}

HRESULT CJovFilePlayerLauncher::ShowPlayerSettings(HWND parent, BOOL disableExporter) noexcept {
  return platform::GuardResult([&] {
    platform::ComPtr<IJovFilePlayer> player;
    if (const HRESULT hr = CreatePlayer(player, parent); FAILED(hr)) return hr;
    return player->ShowSettings(parent, disableExporter);
  });
}

DWORD CJovFilePlayerLauncher::OnPlayerClosed(void* context) {
  auto* launcher = static_cast<CJovFilePlayerLauncher*>(context);
  if (!launcher) return 0;
  launcher->Closed();
  // Gives back the reference taken in Start. This may destroy the launcher, so Closed has to run
  // before it and nothing may touch the launcher after it.
  launcher->Release();
  return 0;
}

void CJovFilePlayerLauncher::Closed() {
  ShowWindow(param_->mainWindow, true);
  if (param_->clipCache) {
    // Each is stored whatever the other does.
    const HRESULT chapters = param_->clipCache->UpdateChapter(param_->clip.Get());
    const HRESULT inOut = param_->clipCache->UpdateUserInOut(param_->clip.Get());
    if (FAILED(chapters) || FAILED(inOut))
      log_.Error(L"the player's chapters or in/out points were not stored in the clip cache");
  }
  if (!settings_ || settings_->GetIsTempFilePreserved() == 0) {
    const wchar_t* temporaryFolder = product_ ? product_->GetTempFolder() : nullptr;
    // What cannot be removed now goes at a later clean-up.
    if (temporaryFolder) (void)CleanTempContentFolder(0, temporaryFolder);
  }
  platform::ui::PostMessage(param_->contentWindow, WM_PLAYER_CLOSED, 0, 0);
}
