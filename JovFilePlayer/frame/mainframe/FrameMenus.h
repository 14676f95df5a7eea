#pragma once
// The frame's menu bar: rebuilt each time one of its menus opens, then
// pruned by the product's features, the client mode and the open clip, its
// separators tidied and the key names written into the item texts. Every
// command item is the QAction of its id, whose state and trigger the frame's
// command target answers.
//
// Threads: the UI thread.

#include <QMainWindow>
#include <memory>

#include "JovKBAccelerator.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"

class CMaskPresetManager;
class QMenu;

// What the menus read of the frame, which it may release on closing.
struct FrameMenuSources {
  const platform::ComPtr<IJovProductPlayerSetting>& product;
  const platform::ComPtr<IJovKBAccelerator>& accelerator;
  const platform::ComPtr<IRovaTimeLineFilePlayer>& player;
  const std::shared_ptr<CMaskPresetManager>& maskPresets;
  // Client mode while it is set.
  const platform::ComPtr<IServerApi>& server;
};

class FrameMenus {
 public:
  FrameMenus(QMainWindow& frame, platform::ui::CommandTarget& target, FrameMenuSources sources);

  // Makes the menu bar and its command items once the frame's windows exist.
  void Create();
  // Prepares the menu bar before it opens.
  void OnInitMenu();
  // The update pass over every command item; nothing before Create.
  void UpdateAll();

 private:
  bool FeatureEnabled(INT feature) const;
  void PruneViewMenu(QMenu& view);
  void PruneToolMenu(QMenu& tool);
  void PruneFileAndHelpMenus(QMenu& file, QMenu& help);
  void InsertTrackPopups(QMenu& view);
  void FillMaskViewPopup(QMenu& maskView);

  QMainWindow& frame_;
  platform::ui::CommandTarget& target_;
  FrameMenuSources sources_;
  std::unique_ptr<platform::ui::CommandActions> commands_;
};
