/*
 * Starts each pass from the full menu and prunes from there, so an item taken out once comes back
 * as soon as its feature or the clip allows it. Create makes the command actions first, because
 * filling, pruning and updating all go through them; OnInitMenu and UpdateAll do nothing before
 * that. Within a pass the order is fill, prune, tidy separators, write key names, update states,
 * each step working on what the one before left.
 */
#include "JovFilePlayer/frame/mainframe/FrameMenus.h"

#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/frame/mainframe/MainMenu.h"
#include "JovFilePlayer/frame/mainframe/MenuSeparators.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"

namespace {

constexpr INT kFeatureRefresh = 3;
// Gates the preview layout popup as well as the split of the track popups by channel.
constexpr INT kFeaturePerChannel = 6;
constexpr INT kFeatureWaveform = 17;
constexpr INT kFeatureMaskPresets = 19;
constexpr INT kFeatureAnnotation = 20;
constexpr INT kFeaturePreview3D = 21;
constexpr INT kFeatureRotation = 22;
constexpr INT kFeatureAbout = 43;
constexpr INT kFeatureSupportUpload = 52;
constexpr INT kFeatureAnalysis = 56;

constexpr UINT kFirstMaskPresetCommand = 8000;
constexpr std::size_t kMaskPresetItemLimit = 100;

void RemoveCommand(QMenu& menu, platform::ui::CommandActions& commands, UINT id) {
  if (QAction* action = commands.Find(id)) menu.removeAction(action);
}

// A popup has no command id of its own, so the id of its first item stands for it.
void RemovePopup(QMenu& menu, UINT firstId) {
  if (QAction* popup = FindPopupByFirstCommand(menu, firstId)) menu.removeAction(popup);
}

}  // namespace

FrameMenus::FrameMenus(QMainWindow& frame, platform::ui::CommandTarget& target, FrameMenuSources sources)
    : frame_(frame), target_(target), sources_(sources) {}

bool FrameMenus::FeatureEnabled(INT feature) const {
  // Without product settings every feature counts as off, so all gated items go.
  return sources_.product && sources_.product->IsPlayerFeatureEnabled(feature);
}

void FrameMenus::Create() {
  commands_ = std::make_unique<platform::ui::CommandActions>(target_, frame_);
  FillMainMenu(*frame_.menuBar(), *commands_, frame_);
  for (QAction* top : frame_.menuBar()->actions()) {
    QMenu* menu = top->menu();
    // Connected once: FillMainMenu empties and refills the existing top menus, so the connection
    // lasts through each rebuild.
    QObject::connect(menu, &QMenu::aboutToShow, &frame_, [this] { OnInitMenu(); });
    commands_->UpdateBeforeShowing(*menu);
  }
  OnInitMenu();
}

void FrameMenus::UpdateAll() {
  if (commands_) commands_->UpdateAll();
}

void FrameMenus::OnInitMenu() {
  if (!commands_) return;
  FillMainMenu(*frame_.menuBar(), *commands_, frame_);
  const QList<QAction*> tops = frame_.menuBar()->actions();
  PruneViewMenu(*tops[kMainMenuView]->menu());
  PruneToolMenu(*tops[kMainMenuTool]->menu());
  PruneFileAndHelpMenus(*tops[kMainMenuFile]->menu(), *tops[kMainMenuHelp]->menu());
  for (QAction* top : tops) {
    QMenu* menu = top->menu();
    // Pruning can leave separators side by side, as in the tool menu once 22906 is gone, so this
    // has to come after it.
    RemoveStraySeparators(*menu);
    if (sources_.accelerator) sources_.accelerator->UpdateMenuText(menu);
  }
  commands_->UpdateAll();
  frame_.menuBar()->update();
}

void FrameMenus::PruneViewMenu(QMenu& view) {
  if (!FeatureEnabled(kFeaturePerChannel)) RemovePopup(view, 343);
  InsertTrackPopups(view);
  if (!FeatureEnabled(kFeatureWaveform)) RemovePopup(view, 33059);
  if (QAction* maskView = FindPopupByFirstCommand(view, 22913)) {
    if (FeatureEnabled(kFeatureMaskPresets))
      FillMaskViewPopup(*maskView->menu());
    else
      view.removeAction(maskView);
  }
  if (!FeatureEnabled(kFeatureRefresh)) RemoveCommand(view, *commands_, 33067);
}

void FrameMenus::InsertTrackPopups(QMenu& view) {
  const bool perChannel = FeatureEnabled(kFeaturePerChannel);
  INT tracks = 0;
  const platform::ComPtr<IRovaTimeLineFilePlayer>& player = sources_.player;
  if (player && FAILED(player->GetTrackCount(&tracks))) tracks = 0;
  QAction* fullScreen = commands_->Find(22856);
  // Both popups go in before the full screen item, 3D first and so above rotation. Without a clip
  // or tracks 3D is left out, while rotation still appears with a single item.
  if (FeatureEnabled(kFeaturePreview3D) && player && tracks > 0)
    view.insertMenu(fullScreen, MakePreview3DPopup(tracks, perChannel, *commands_, frame_));
  if (FeatureEnabled(kFeatureRotation))
    view.insertMenu(fullScreen, MakeRotationPopup(tracks, perChannel, *commands_, frame_));
}

void FrameMenus::FillMaskViewPopup(QMenu& maskView) {
  const MaskPresetList& presets = sources_.maskPresets->Presets();
  const std::size_t shown = std::min(presets.size(), kMaskPresetItemLimit);
  for (std::size_t i = 0; i < shown; ++i) {
    // The id follows the place in the list, from 8000 for the first to 8099 for the hundredth. A
    // null preset keeps its place with an empty text, so the ids after it do not shift.
    const UINT id = kFirstMaskPresetCommand + static_cast<UINT>(i);
    const QString name = QString::fromStdWString(presets[i] ? presets[i]->name : std::wstring());
    QAction* item = commands_->Add(id, name);
    item->setText(name);
    maskView.addAction(item);
  }
}

void FrameMenus::PruneToolMenu(QMenu& tool) {
  if (!FeatureEnabled(kFeatureMaskPresets)) RemoveCommand(tool, *commands_, 22906);
  if (!FeatureEnabled(kFeatureAnalysis)) {
    RemoveCommand(tool, *commands_, 33034);
    RemoveCommand(tool, *commands_, 33053);
  }
  if (!FeatureEnabled(kFeatureAnnotation)) RemoveCommand(tool, *commands_, 22911);
}

void FrameMenus::PruneFileAndHelpMenus(QMenu& file, QMenu& help) {
  if (sources_.server) RemoveCommand(file, *commands_, ID_FILE_OPEN_FILES);
  // The in/out file commands stay reachable through their handlers only.
  RemoveCommand(file, *commands_, 22921);
  RemoveCommand(file, *commands_, 22922);
  if (!FeatureEnabled(kFeatureAbout)) RemoveCommand(help, *commands_, 57664);
  if (!FeatureEnabled(kFeatureSupportUpload)) RemoveCommand(help, *commands_, 33032);
}
