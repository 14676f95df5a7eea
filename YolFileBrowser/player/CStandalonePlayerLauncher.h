#pragma once
// Starts the player as a program of its own, lying beside the browser's
// executable under the name the product identity gives. The program gets
// "-file" with the clip's content file and, when the preset has an
// encryption password, "-encrypt -": the password itself comes on its
// standard input (one line), never on the argument vector that every local
// user can read. The start is over as soon as the program runs: the
// browser stays visible and WM_PLAYER_CLOSED is posted at once.

#include <memory>

#include "YolFileBrowser/player/PlayerLauncher.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"

class CStandalonePlayerLauncher final : public platform::ComObject<IYolPlayerLauncher> {
 public:
  CStandalonePlayerLauncher(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                            IYolProductBrowserSetting* product);

  HRESULT StartPlayer(std::shared_ptr<PlayerLaunchParam> param) noexcept override;
  HRESULT ShowPlayerSettings(HWND parent, BOOL disableExporter) noexcept override;

 private:
  [[nodiscard]] HRESULT Start(const PlayerLaunchParam& param);

  std::shared_ptr<CBrowserSetting> settings_;
  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
};
