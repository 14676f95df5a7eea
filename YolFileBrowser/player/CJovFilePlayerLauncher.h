#pragma once
// Runs the player inside the browser's process (see PlayerLauncher.h for
// how the content window uses it). The player core is found by module name
// and stays loaded for the rest of the process once a player was made, as
// its windows and objects outlive any one call.

#include <memory>
#include <string>

#include "JovFilePlayer.h"
#include "YolFileBrowser/player/PlayerLauncher.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"

class CJovFilePlayerLauncher final : public platform::ComObject<IYolPlayerLauncher> {
 public:
  CJovFilePlayerLauncher(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                         IYolProductBrowserSetting* product, IJovPlayerSetting* playerSetting,
                         std::wstring playerLibrary, PlayerHooksSink hooks);

  HRESULT StartPlayer(std::shared_ptr<PlayerLaunchParam> param) noexcept override;
  HRESULT ShowPlayerSettings(HWND parent, BOOL disableExporter) noexcept override;

  // The player's end callback; context is the launcher. Returns 0.
  static DWORD OnPlayerClosed(void* context);

 private:
  // A library that cannot be loaded is told to the user over owner.
  [[nodiscard]] HRESULT CreatePlayer(platform::ComPtr<IJovFilePlayer>& player, HWND owner);
  [[nodiscard]] HRESULT Start();
  void Closed();

  std::shared_ptr<CBrowserSetting> settings_;
  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  platform::ComPtr<IJovPlayerSetting> playerSetting_;
  // The player reads it through a pointer while it runs.
  std::wstring commandLine_;
  std::shared_ptr<PlayerLaunchParam> param_;
  std::wstring playerLibrary_;
  PlayerHooksSink hooks_;
};
