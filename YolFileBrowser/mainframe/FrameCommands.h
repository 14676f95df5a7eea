#pragma once
// The main frame's command ids and its menu bar as the resources describe
// it; the frame copies the "View", "Clip" and "Tool" menus out of a fresh
// copy each time the menu bar opens and trims them by the settings.

#include <string>
#include <vector>

#include "platform/win/Types.h"

inline constexpr UINT kCommandStatusBar = 59393;
inline constexpr UINT kCommandPresetsPanel = 32773;
inline constexpr UINT kCommandOperationPanel = 33031;
inline constexpr UINT kCommandClipInformation = 32942;
inline constexpr UINT kCommandBrowserOptions = 32778;
inline constexpr UINT kCommandOpenInPlayer = 32789;
inline constexpr UINT kCommandCopyClip = 32790;
inline constexpr UINT kCommandConvertClip = 33029;
inline constexpr UINT kCommandDeleteClip = 32795;
inline constexpr UINT kCommandSet3dContent = 33022;
inline constexpr UINT kCommandFirstLabel = 32894;
inline constexpr UINT kCommandLabelCount = 5;
inline constexpr UINT kCommandInformationFileEditor = 33049;
inline constexpr UINT kCommandPlayerOptions = 33056;
inline constexpr UINT kCommandDeletePreset = 32886;
inline constexpr UINT kCommandDeleteKey = 32906;
inline constexpr UINT kCommandAppExit = 57665;
inline constexpr UINT kCommandAbout = 57664;
inline constexpr UINT kCommandHelp = 57670;
inline constexpr UINT kCommandFirstExporterItem = 3000;
// Commands 3000 to 3100: at most this many exporter items get a command.
inline constexpr UINT kExporterItemLimit = 101;

// Product features that remove menu items.
inline constexpr INT kFeatureStereoContent = 11;
inline constexpr INT kFeatureInformationFileEditor = 1;
inline constexpr INT kFeatureNoPlayerOptions = 20;

// Positions of the frame's top-level menus.
inline constexpr int kMenuView = 2;
inline constexpr int kMenuClip = 3;
inline constexpr int kMenuTool = 4;

// An item of a menu: a command, a separator (id 0, no text, no items) or a
// sub-menu (its items).
struct FrameMenuItem {
  std::wstring text;
  UINT id = 0;
  std::vector<FrameMenuItem> items;
};

// The frame's menu bar, one top-level item per menu.
std::vector<FrameMenuItem> LoadFrameMenu();
