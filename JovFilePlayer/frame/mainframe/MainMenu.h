#pragma once
// The frame's menu bar (menu 108) and the per-track popups of Preview 3D
// (menu 502) and Preview rotation (menu 504), built in code: every command
// item is the QAction of its id, so the frame's update handlers set its
// state and its trigger reaches the frame's OnCommand.

#include <QString>

#include "platform/ui/Commands.h"

class QMenu;
class QMenuBar;
class QWidget;

// Positions of the menu bar's menus.
inline constexpr int kMainMenuFile = 0;
inline constexpr int kMainMenuView = 2;
inline constexpr int kMainMenuTool = 3;
inline constexpr int kMainMenuHelp = 4;

// The menu bar's menus with their items, all made anew (popups are children
// of owner); menus the bar already has are emptied first.
void FillMainMenu(QMenuBar& bar, platform::ui::CommandActions& commands, QWidget& owner);

// The command of a Preview 3D item: track 0 to 3, value 0 (None) to 4.
UINT Preview3DCommand(INT track, INT value);
// The command of a rotation item: track 0 to 3, degrees 0, 90, 180 or 270.
UINT RotationCommand(INT track, INT degrees);

// The Preview 3D popup for the track count (1 to 4): one sub-popup per
// channel when perChannel, else the first channel's items alone.
QMenu* MakePreview3DPopup(INT trackCount, bool perChannel, platform::ui::CommandActions& commands, QWidget& owner);
// The Preview rotation popup the same way; track count 0 gives the lone
// "None" item whatever perChannel says.
QMenu* MakeRotationPopup(INT trackCount, bool perChannel, platform::ui::CommandActions& commands, QWidget& owner);

// The popup of the menu whose first command is firstId; null when none.
QAction* FindPopupByFirstCommand(QMenu& menu, UINT firstId);
