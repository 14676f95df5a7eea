#pragma once
// Starting the player for one clip. The content window fills a
// PlayerLaunchParam for the focused clip and hands it to a launcher:
//
//   platform::ComPtr<IYolPlayerLauncher> launcher;
//   CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), settings, log, product, playerSetting);
//   if (FAILED(launcher->StartPlayer(param))) { /* release the launcher, post WM_PLAYER_CLOSED to itself */ }
//
// and keeps the launcher until WM_PLAYER_CLOSED reaches param->contentWindow;
// then it releases it. The in-process launcher hides param->mainWindow while
// the player is open and, when the player closes, shows it again, stores the
// clip's user markers and in/out points in param->clipCache and removes the
// temporary content files. Before StartPlayer the content window loads the
// clip's user chapters and in/out points from the clip cache into the clip.
//
// Threads: the UI thread only.

#include <memory>
#include <string>

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "YolClipCacheControl.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/player/PlayerHooks.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

// Posted to the content window, without parameters, when a start is over.
inline constexpr UINT WM_PLAYER_CLOSED = 41001;

struct PlayerLaunchParam {
  HWND mainWindow = nullptr;
  HWND contentWindow = nullptr;
  platform::ComPtr<IYolClipInfo> clip;
  // Null when the clip's store offers no clip cache.
  platform::ComPtr<IYolClipCacheControl> clipCache;
  // The share credentials and the encryption password of the preset's
  // search-folder setting; empty when none are set.
  std::wstring userName;
  std::wstring password;
  std::wstring encryptionPassword;
};

struct IYolPlayerLauncher : IUnknown {
  [[nodiscard]] virtual HRESULT StartPlayer(std::shared_ptr<PlayerLaunchParam> param) noexcept = 0;
  [[nodiscard]] virtual HRESULT ShowPlayerSettings(HWND parent, BOOL disableExporter) noexcept = 0;

 protected:
  ~IYolPlayerLauncher() = default;
};
PLATFORM_INTERFACE_ID(IYolPlayerLauncher, "DB964262-8FE7-4715-BDD7-74C700D5CAEA");

// The player runs in the browser's process, made by the CreateJovFilePlayer
// export of playerLibrary (a module name in the program folder). Once the
// library is loaded, hooks receives its message filter and idle function
// (FilterDllMsg_FilePlayer, ProcessDllIdle_FilePlayer) for the browser's
// loop; a library without them gives no hooks.
[[nodiscard]] HRESULT CreateJovFilePlayerLauncher(IYolPlayerLauncher** launcher,
                                                  std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                                                  IYolProductBrowserSetting* product, IJovPlayerSetting* playerSetting,
                                                  LPCWSTR playerLibrary = L"JovFilePlayer.dll",
                                                  PlayerHooksSink hooks = {});

// The player is a program of its own beside the browser's executable, named
// by the product identity; ShowPlayerSettings answers E_NOTIMPL.
[[nodiscard]] HRESULT CreateStandalonePlayerLauncher(IYolPlayerLauncher** launcher,
                                                     std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                                                     IYolProductBrowserSetting* product);
