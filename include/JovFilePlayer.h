#pragma once
// The player core as the browser runs it in its own process: one file
// player object per start, made by the CreateJovFilePlayer export. The
// player's windows live on the UI thread, and every call of this header
// belongs there too; the object has no lock.

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "ServerApi.h"
#include "platform/com/Export.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Message.h"

// Called once, with the context given to OpenPlayer, at the end of the
// destruction of the player's main window. The result is not used.
using JovPlayerEndCallback = DWORD (*)(void* context);

struct IJovFilePlayer : IUnknown {
  // Creates and shows the player's main frame, brought to the front. The
  // command line's first word is a program name; the options follow it
  // ("-file" with the content description file, "-encrypt" with its
  // password). The frame keeps its own references to the server interface
  // (which may be null) and hands it its window first. frame receives the
  // frame's handle.
  [[nodiscard]] virtual HRESULT OpenPlayer(JovPlayerEndCallback endCallback, void* context, LPCWSTR commandLine,
                                           IServerApi* serverApi, HWND* frame) noexcept = 0;
  // The player's options dialog, modal over parent; no exporter plug-ins
  // are gathered for it when disableExporter is set.
  [[nodiscard]] virtual HRESULT ShowSettings(HWND parent, BOOL disableExporter) noexcept = 0;

 protected:
  ~IJovFilePlayer() = default;
};
PLATFORM_INTERFACE_ID(IJovFilePlayer, "E767886E-0067-4CD6-B356-99BD42CF80EC");

using CreateJovFilePlayerFunction = HRESULT (*)(IJovFilePlayer** player, IJovProductPlayerSetting* product,
                                                IJovLogWriter* log, IJovPlayerSetting* playerSetting);

// E_OUTOFMEMORY when the player cannot be allocated, E_FAIL when its
// construction throws. The player keeps a reference on each argument.
PLATFORM_EXPORT HRESULT CreateJovFilePlayer(IJovFilePlayer** player, IJovProductPlayerSetting* product,
                                            IJovLogWriter* log, IJovPlayerSetting* playerSetting);

// The browser's loop hands the player each key and mouse message first
// while the player runs: TRUE when the player consumed it (a shortcut).
using FilterDllMsgFilePlayerFunction = BOOL (*)(MSG* message);
PLATFORM_EXPORT BOOL FilterDllMsg_FilePlayer(MSG* message);

// The browser's idle time: runs the player's idle work until none is left.
using ProcessDllIdleFilePlayerFunction = void (*)();
PLATFORM_EXPORT void ProcessDllIdle_FilePlayer();
