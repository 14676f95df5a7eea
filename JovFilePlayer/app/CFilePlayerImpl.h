#pragma once
// The player core's entry object: opens the player's frame for the browser
// and shows the player options. The frame it opens lives on its own; the
// browser may let this object go at once.
//
// Threads: the UI thread.

#include <functional>
#include <memory>

#include "JovFilePlayer.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"

class CFilePlayerImpl final : public platform::ComObject<IJovFilePlayer> {
 public:
  // Makes the frame; null when it cannot be made.
  using FrameMaker =
      std::function<std::unique_ptr<CMainFrame>(IJovProductPlayerSetting*, IJovLogWriter*, IJovPlayerSetting*,
                                                JovPlayerEndCallback, void*, std::wstring, IServerApi*)>;

  CFilePlayerImpl(IJovProductPlayerSetting* product, IJovLogWriter* log, IJovPlayerSetting* settings,
                  FrameMaker makeFrame = MakeMainFrame);

  HRESULT OpenPlayer(JovPlayerEndCallback endCallback, void* context, LPCWSTR commandLine, IServerApi* serverApi,
                     HWND* frame) noexcept override;
  HRESULT ShowSettings(HWND parent, BOOL disableExporter) noexcept override;

  static std::unique_ptr<CMainFrame> MakeMainFrame(IJovProductPlayerSetting* product, IJovLogWriter* log,
                                                   IJovPlayerSetting* settings, JovPlayerEndCallback quit,
                                                   void* context, std::wstring commandLine, IServerApi* server);

 private:
  platform::ComPtr<IJovProductPlayerSetting> product_;
  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  FrameMaker makeFrame_;
};
