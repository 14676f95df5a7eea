// The frame's menu bar: rebuilt each time one of its menus opens, then
// pruned by the product's features, the client mode and the open clip, its
// separators tidied and the key names written into the item texts.
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/frame/mainframe/MainMenu.h"
#include "JovFilePlayer/frame/mainframe/MenuSeparators.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"

namespace {

constexpr INT kFeatureRefresh = 3;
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
// Together with the first command this gives the ids 8000 to 8099.
constexpr std::size_t kMaskPresetItemLimit = 100;

// An id without an action is ignored. removeAction takes the item out of the menu but does not
// delete it.
void RemoveCommand(QMenu& menu, platform::ui::CommandActions& commands, UINT id) {
  if (QAction* action = commands.Find(id)) menu.removeAction(action);
}

// The popup is identified by the id of its first command, so putting another command at its top
// stops this from finding it.
void RemovePopup(QMenu& menu, UINT firstId) {
  if (QAction* popup = FindPopupByFirstCommand(menu, firstId)) menu.removeAction(popup);
}

}  // namespace

// Without a product every feature counts as off.
bool CMainFrame::FeatureEnabled(INT feature) const { return product_ && product_->IsPlayerFeatureEnabled(feature); }

void CMainFrame::CreateMenus() {
  commands_ = std::make_unique<platform::ui::CommandActions>(*this, *this);
  FillMainMenu(*menuBar(), *commands_, *this);
  for (QAction* top : menuBar()->actions()) {
    QMenu* menu = top->menu();
    // Connected once for each top-level menu, here only. A top-level QMenu created later would
    // open without the rebuild.
    connect(menu, &QMenu::aboutToShow, this, [this] { OnInitMenu(); });
    commands_->UpdateBeforeShowing(*menu);
  }
  // The first pass runs at once, so the menus are already pruned before one is opened.
  OnInitMenu();
}

void CMainFrame::OnInitMenu() {
  if (!commands_) return;
  // Refilling comes first because the steps below remove items; it brings back those whose feature
  // or mode has since changed.
  FillMainMenu(*menuBar(), *commands_, *this);
  const QList<QAction*> tops = menuBar()->actions();
  // The menus are picked by position, so the kMainMenu constants must match the order in which
  // FillMainMenu adds them.
  PruneViewMenu(*tops[kMainMenuView]->menu());
  PruneToolMenu(*tops[kMainMenuTool]->menu());
  PruneFileAndHelpMenus(*tops[kMainMenuFile]->menu(), *tops[kMainMenuHelp]->menu());
  for (QAction* top : tops) {
    QMenu* menu = top->menu();
    // Separators are tidied only after pruning, since removed items can leave two of them side by
    // side or one at an end.
    RemoveStraySeparators(*menu);
    if (accelerator_) accelerator_->UpdateMenuText(menu);
  }
  commands_->UpdateAll();
  menuBar()->update();
}

void CMainFrame::PruneViewMenu(QMenu& view) {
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

void CMainFrame::InsertTrackPopups(QMenu& view) {
  const bool perChannel = FeatureEnabled(kFeaturePerChannel);
  INT tracks = 0;
  // A failed query counts as no tracks, the same as having no player.
  if (player_ && FAILED(player_->GetTrackCount(&tracks))) tracks = 0;
  // Both popups go in front of this item, 3D first and rotation after it. If the item is not
  // found, insertMenu gets null and appends at the end.
  QAction* fullScreen = commands_->Find(22856);
  if (FeatureEnabled(kFeaturePreview3D) && player_ && tracks > 0)
    view.insertMenu(fullScreen, MakePreview3DPopup(tracks, perChannel, *commands_, *this));
  // Unlike the 3D popup, this one depends on the feature alone and is also built with 0 tracks.
  if (FeatureEnabled(kFeatureRotation))
    view.insertMenu(fullScreen, MakeRotationPopup(tracks, perChannel, *commands_, *this));
}

void CMainFrame::FillMaskViewPopup(QMenu& maskView) {
  const MaskPresetList& presets = maskPresets_->Presets();
  // Presets past the hundredth get no item, which keeps the ids within their range.
  const std::size_t shown = std::min(presets.size(), kMaskPresetItemLimit);
  for (std::size_t i = 0; i < shown; ++i) {
    // The id carries the preset's index: index 12 becomes command 8012.
    const UINT id = kFirstMaskPresetCommand + static_cast<UINT>(i);
    // A null preset still takes an item, with an empty name, so the ids of those after it keep
    // matching their index.
    const QString name = QString::fromStdWString(presets[i] ? presets[i]->name : std::wstring());
    QAction* item = commands_->Add(id, name);
    // Set on each rebuild, so the item shows the preset's present name whatever text its action
    // had before.
    item->setText(name);
    maskView.addAction(item);
  }
}

void CMainFrame::PruneToolMenu(QMenu& tool) {
  if (!FeatureEnabled(kFeatureMaskPresets)) RemoveCommand(tool, *commands_, 22906);
  // This one feature governs two commands, which come and go together.
  if (!FeatureEnabled(kFeatureAnalysis)) {
    RemoveCommand(tool, *commands_, 33034);
    RemoveCommand(tool, *commands_, 33053);
  }
  if (!FeatureEnabled(kFeatureAnnotation)) RemoveCommand(tool, *commands_, 22911);
}

void CMainFrame::PruneFileAndHelpMenus(QMenu& file, QMenu& help) {
  if (InClientMode()) RemoveCommand(file, *commands_, ID_FILE_OPEN_FILES);
  // The in/out file commands stay reachable through their handlers only.
  RemoveCommand(file, *commands_, 22921);
  RemoveCommand(file, *commands_, 22922);
  if (!FeatureEnabled(kFeatureAbout)) RemoveCommand(help, *commands_, 57664);
  if (!FeatureEnabled(kFeatureSupportUpload)) RemoveCommand(help, *commands_, 33032);
}
