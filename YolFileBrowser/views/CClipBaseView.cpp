/*
 * Holds what the clip views have in common: worker threads, commands on the selected clips,
 * context menus and the drag picture. Commands arrive as ids: QueryCommand reports their state and
 * RunCommand passes them to handlers that read the selection from the shared document. Edits
 * change the clip objects, and titles and comments are then written through the stores those clips
 * came from; a repaint and a message to the main frame follow. Initialize has to run before
 * CreateThumbnailCreator, which hands the product, settings and log on to the workers.
 */
#include "YolFileBrowser/views/CClipBaseView.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <map>

#include "YolCatalogInfoManager.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipCacheControl.h"
#include "YolFileBrowser/dialogs/CDlgCommentEdit.h"
#include "YolFileBrowser/dialogs/CDlgTitleEdit.h"
#include "YolFileBrowser/document/ClipTransfer.h"
#include "YolFileBrowser/views/ClipWordUpdate.h"
#include "YolFileBrowser/views/ThumbnailFileCleanup.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

constexpr DWORD kCapsNoTitle = 0x400;
constexpr DWORD kCapsNoLabels = 0x10;
constexpr DWORD kCapsNo3D = 0x1000;
constexpr int kMostDragTiles = 5;
constexpr INT kFeature3D = 11;
constexpr const wchar_t* kMultipleClips =
    L"Multiple clips have been selected. The changes are applied to all clips. Do you want to continue?";
constexpr const wchar_t* kDisable3D = L"Disable 3D content settings";

// A COLORREF keeps red in its lowest byte: 0x0080FF becomes red 0xFF, green 0x80, blue 0.
QColor ColorOf(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// The selected clips grouped by the store they came from.
using StoreGroups = std::map<IYolCatalogInfoManager*, YolClipInfoList>;

// Lets the edit handlers write to a store once per group instead of once per clip. The key is the
// raw owner pointer and may be null, which CacheOf accepts.
StoreGroups GroupByStore(const ClipList& clips) {
  StoreGroups groups;
  for (const auto& clip : clips) groups[static_cast<IYolCatalogInfoManager*>(clip->GetOwner())].push_back(clip);
  return groups;
}

ComPtr<IYolClipCacheControl> CacheOf(IYolCatalogInfoManager* store) {
  return store ? QueryAs<IYolClipCacheControl>(store) : nullptr;
}

}  // namespace

// One clip without the interface makes the whole result nullopt, while an empty selection gives an
// empty list. Callers have to tell the two apart.
std::optional<std::vector<ComPtr<IYolClipAdditionalInfo>>> SelectedAdditionalInfo(const CClipDoc& doc) {
  std::vector<ComPtr<IYolClipAdditionalInfo>> infos;
  for (const auto& clip : doc.GetSelectedClips()) {
    auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    if (!info) return std::nullopt;
    infos.push_back(info);
  }
  return infos;
}

CClipBaseView::~CClipBaseView() = default;

// At scale 1.5 and 50 percent the tile is 300 by 168, as the fraction of 168.75 is dropped.
// Without settings, 50 percent is used.
SIZE CClipBaseView::GetTileSize() {
  // 0 would divide the layout by zero; the setting is outside input.
  const INT percent = std::clamp(settings_ ? settings_->GetThumbnailSizePercentage() : 50, 25, 100);
  return SIZE{static_cast<LONG>(scaleX_ * 400.0f * static_cast<float>(percent) / 100.0f),
              static_cast<LONG>(scaleY_ * 225.0f * static_cast<float>(percent) / 100.0f)};
}

void CClipBaseView::Initialize(IYolProductBrowserSetting* product, std::shared_ptr<CClipDoc> doc,
                               std::shared_ptr<CBrowserSetting> settings, IYolColumnTable* columnTable,
                               IJovLogWriter* log, HWND mainFrame) {
  product_ = ComPtr<IYolProductBrowserSetting>(product);
  doc_ = std::move(doc);
  settings_ = std::move(settings);
  columnTable_ = ComPtr<IYolColumnTable>(columnTable);
  log_ = CJovLog(log);
  mainFrame_ = mainFrame;
}

void CClipBaseView::SetColumnTables(std::vector<ComPtr<IYolColumnTable>> tables) { columnTables_ = std::move(tables); }

// Sets the display scale that tile sizes, menus and drag pictures use, then builds the workers.
// The thumbnail thread gets a raw pointer to the creator and callbacks that capture this view, so
// both must stay alive for as long as it runs. The callbacks read the thumbnail kind and the
// detection flag when called, not as they are now.
void CClipBaseView::CreateThumbnailCreator(HWND window) {
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(window);
  scaleX_ = scale.x;
  scaleY_ = scale.y;
  creator_ = std::make_unique<CThumbnailCreator>(product_.Get(), settings_);
  creator_->Init(log_.Get());
  thumbnails_ = std::make_unique<CThumbnailCheckThread>(
      ThumbnailThreadContext{window, creator_.get(), product_.Get(), [this] { return GetThumbnailKind(); },
                             [this] { return clipDetection_ != 0; }, log_.Get()});
  analysis_ = std::make_unique<CAnalysisPluginThread>(AnalysisThreadContext{window, product_.Get(), log_.Get()});
}

// Returns 1 if the workers or the document are not there yet, otherwise what Start returns. The
// progress is reset before the start, so that no tile shows a percentage left from an earlier run;
// -1 matches no clip index.
int CClipBaseView::StartCheckThumbnailThread() {
  if (!thumbnails_ || !doc_) return 1;
  progressIndex = -1;
  progressPercent = 0;
  return thumbnails_->Start(*doc_->clips);
}

void CClipBaseView::StopCheckThumbnailThread() {
  if (thumbnails_) thumbnails_->Stop();
}

int CClipBaseView::StartAnalysisPluginThread() {
  if (!analysis_ || !doc_) return 1;
  return analysis_->Start(*doc_->clips);
}

void CClipBaseView::StopAnalysisPluginThread() {
  if (analysis_) analysis_->Stop();
}

// The index is a position in the document's clip list. Both workers get it, because they go
// through the same list independently.
int CClipBaseView::PrioritizeClip(int index) {
  if (thumbnails_) thumbnails_->Prioritize(index);
  if (analysis_) analysis_->Prioritize(index);
  return 0;
}

int CClipBaseView::DeleteThumbnailFiles(const ClipList& clips) {
  const wchar_t* browser = product_ ? product_->GetBrowserThumbnailFolder() : nullptr;
  // The leading :: is needed: inside the class the plain name finds this one-argument method and
  // hides the free function. A null folder is passed on as an empty string.
  return ::DeleteThumbnailFiles(clips, browser ? browser : L"");
}

void CClipBaseView::Post(UINT message) { platform::ui::PostMessage(mainFrame_, message, 0, 0); }

void CClipBaseView::RedrawClips() {
  QWidget* view = GetView();
  // A scroll area paints its content on its viewport, so calling update on the outer widget would
  // not refresh the clips.
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(view))
    scrolled->viewport()->update();
  else if (view)
    view->update();
}

// Shared last step of the edit handlers: repaint the view, then tell the main frame that clip data
// has changed.
void CClipBaseView::ClipsChanged() {
  RedrawClips();
  Post(WM_CLIP_INFO_CHANGED);
}

// The return value tells whether the id is known here, not whether the command may run. The state
// starts as disabled and unchecked, so an unknown id leaves it that way. The text is written only
// when the 3D command should read as a disable command.
bool CClipBaseView::QueryCommand(UINT id, platform::ui::CommandState& state, std::wstring* text) {
  const CClipDoc::Permissions allowed = doc_ ? doc_->GetSelectionPermissions() : CClipDoc::Permissions{};
  const bool any = doc_ && !doc_->selection.empty();
  state = {false, false};
  switch (id) {
    case kCmdEditCopy:
      state.enabled = any && !doc_->SelectionForbidsFileCopy();
      return true;
    case kCmdSelectAll:
      state.enabled = true;
      return true;
    case kCmdLabelNone:
    case kCmdComment:
      state.enabled = allowed.labels;
      return true;
    case kCmdFavorite: {
      state.enabled = allowed.labels;
      const auto infos = doc_ ? SelectedAdditionalInfo(*doc_) : std::nullopt;
      // The test for an empty list matters because all_of is true for an empty range, which would
      // tick the command with nothing selected. Requiring the bit on every clip matches
      // OnClipFavorite, which removes the mark only in that case.
      state.checked = infos && !infos->empty() && std::all_of(infos->begin(), infos->end(), [](const auto& info) {
                        return (info->GetSpecialLabel() & kFavoriteBit) != 0;
                      });
      return true;
    }
    case kCmdTitle:
      state.enabled = allowed.editTitle;
      return true;
    case kCmd3D: {
      const CClipDoc::ThreeDState three = doc_ ? doc_->GetSelection3DState() : CClipDoc::ThreeDState{};
      state.enabled = three.no3D || three.all3D;
      if (text && !three.no3D && three.all3D) *text = kDisable3D;
      return true;
    }
    default:
      // Label ids are consecutive, so the distance from kCmdLabel1 serves as an index; RunCommand
      // uses it for kLabelBits and BuildClipMenu for label titles and colours.
      if (id >= kCmdLabel1 && id <= kCmdLabel5) {
        state.enabled = allowed.labels;
        return true;
      }
      return false;
  }
}

// Does not ask QueryCommand first, so the handlers check their own preconditions. True means that
// the id was recognised, even if the handler then did nothing.
bool CClipBaseView::RunCommand(UINT id) {
  switch (id) {
    case kCmdEditCopy:
      OnEditCopy();
      return true;
    case kCmdSelectAll:
      OnEditSelectAll();
      return true;
    case kCmdLabelNone:
      OnClipLabelNone();
      return true;
    case kCmdFavorite:
      OnClipFavorite();
      return true;
    case kCmdTitle:
      OnClipTitleEdit();
      return true;
    case kCmdComment:
      OnClipCommentEdit();
      return true;
    case kCmd3D:
      OnClip3D();
      return true;
    default:
      if (id >= kCmdLabel1 && id <= kCmdLabel5) {
        OnClipLabel(kLabelBits[id - kCmdLabel1]);
        return true;
      }
      return false;
  }
}

void CClipBaseView::OnEditCopy() {
  // The command may arrive without an update pass before it.
  if (!doc_ || doc_->selection.empty() || doc_->SelectionForbidsFileCopy()) return;
  CopySelectionToClipboard(*doc_);
}

void CClipBaseView::OnEditSelectAll() {
  if (!doc_) return;
  doc_->selection.clear();
  const INT count = static_cast<INT>(doc_->clips->size());
  for (INT i = 0; i < count; ++i) doc_->selection.insert(i);
  // Focus and anchor both go to the last clip, or to 0 when the list is empty.
  doc_->focusIndex = doc_->anchorIndex = count > 0 ? count - 1 : 0;
  RedrawClips();
  Post(WM_CLIP_SELECTION_CHANGED);
}

// Works as a toggle over the whole selection. If two of three clips carry the label, it is set on
// all three; if all three carry it, it is removed from them.
void CClipBaseView::OnClipLabel(DWORD mask) {
  if (!doc_) return;
  const ClipList clips = doc_->GetSelectedClips();
  if (clips.empty() || !ClipsHaveWords(clips)) return;
  // The clips have their words; a store that refuses the change logs it.
  (void)ApplyWordChange(clips, {ClipWord::Label, mask, !AllHaveBits(clips, ClipWord::Label, mask)}, log_);
  ClipsChanged();
}

void CClipBaseView::OnClipLabelNone() {
  if (!doc_) return;
  const ClipList clips = doc_->GetSelectedClips();
  // The mask covers all 32 bits of the label word, with the set flag false. Unlike OnClipLabel, a
  // change that fails ends the command here, without a repaint or a message.
  if (clips.empty() || !ApplyWordChange(clips, {ClipWord::Label, 0xFFFFFFFF, false, true}, log_)) return;
  ClipsChanged();
}

// Toggles like OnClipLabel, but on the favourite bit of the special word, so the clip's labels are
// left alone.
void CClipBaseView::OnClipFavorite() {
  if (!doc_) return;
  const ClipList clips = doc_->GetSelectedClips();
  if (clips.empty() || !ClipsHaveWords(clips)) return;
  (void)ApplyWordChange(clips, {ClipWord::Special, kFavoriteBit, !AllHaveBits(clips, ClipWord::Special, kFavoriteBit)},
                        log_);
  ClipsChanged();
}

// Asks only when more than one clip is selected. No is the default button, so pressing Enter by
// reflex does not change many clips. The document is used unchecked, so callers must test it
// first.
bool CClipBaseView::ConfirmMultiple() {
  if (doc_->selection.size() <= 1) return true;
  log_.Info(L"confirm multiple clip selected");
  if (ShowCenteredMessageBox(GetWnd(), kMultipleClips, L"Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    return true;
  log_.Info(L"edit cancelled");
  return false;
}

// Takes the first title that is neither null nor blank in selection order, so an untitled first
// clip does not leave the dialog empty.
std::wstring CClipBaseView::GetInitialTitle(const ClipList& clips) {
  for (const auto& clip : clips)
    if (clip->GetTitle() && *clip->GetTitle()) return clip->GetTitle();
  return {};
}

std::wstring CClipBaseView::GetInitialComment(const ClipList& clips) {
  for (const auto& clip : clips)
    if (const auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
        info && info->GetComment() && *info->GetComment())
      return info->GetComment();
  return {};
}

// Works in three steps: ask for the title, set it on the clip objects, then write it store by
// store. If a store refuses, its clips get their earlier titles back, while the groups of other
// stores keep the new ones.
void CClipBaseView::OnClipTitleEdit() {
  log_.Info(L"OnClipTitleEdit()");
  if (!doc_ || doc_->selection.empty() || !ConfirmMultiple()) return;
  const ClipList clips = doc_->GetSelectedClips();
  CDlgTitleEdit dialog(log_.Get(), GetInitialTitle(clips));
  if (dialog.DoModal() != IDOK) {
    log_.Info(L"edit cancelled");
    return;
  }
  const std::wstring* const base = &dialog.GetTitle();
  // Titles are patient data: the log tells that they changed, not to what.
  int numbered = 0;
  std::map<IYolClipInfo*, std::wstring> before;
  for (const auto& clip : clips) {
    const auto setter = QueryAs<IYolClipInfoSetter>(clip.Get());
    if (!setter) continue;
    // The old title is copied before SetTitle runs, since the rollback needs the text itself. A
    // null title is remembered as an empty string.
    before.emplace(clip.Get(), clip->GetTitle() ? clip->GetTitle() : L"");
    // The first clip gets the plain title and later ones a number: "Knee", "Knee(1)", "Knee(2)".
    // The counter rises only after a successful SetTitle, so a clip that refuses uses up no
    // number.
    const std::wstring title = numbered == 0 ? *base : platform::FormatWide(L"%s(%d)", base->c_str(), numbered);
    if (FAILED(setter->SetTitle(title.c_str()))) continue;
    ++numbered;
  }
  log_.Info(L"new title set on %d clips", numbered);
  for (const auto& [store, group] : GroupByStore(clips)) {
    const auto cache = CacheOf(store);
    // Clips whose store has no cache interface keep the new title on the object, but nothing is
    // written for them here.
    if (!cache) continue;
    const HRESULT written = cache->UpdateTitle(group);
    if (SUCCEEDED(written)) continue;
    // The view shows what the next start will show.
    log_.Error(L"clip title update failed : 0x%08x", static_cast<UINT>(written));
    for (const auto& clip : group)
      if (const auto kept = before.find(clip.Get()); kept != before.end())
        (void)QueryAs<IYolClipInfoSetter>(clip.Get())->SetTitle(kept->second.c_str());  // the title it held
  }
  ClipsChanged();
}

// Follows the same steps as the title edit, including the rollback per store, but gives every clip
// the identical text without numbering.
void CClipBaseView::OnClipCommentEdit() {
  log_.Info(L"OnClipCommentEdit()");
  if (!doc_ || doc_->selection.empty() || !ConfirmMultiple()) return;
  const ClipList clips = doc_->GetSelectedClips();
  CDlgCommentEdit dialog(GetInitialComment(clips));
  if (dialog.DoModal() != IDOK) {
    log_.Info(L"edit cancelled");
    return;
  }
  const std::wstring* const comment = &dialog.GetComment();
  int changed = 0;
  std::map<IYolClipInfo*, std::wstring> before;
  for (const auto& clip : clips)
    if (const auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get())) {
      before.emplace(clip.Get(), info->GetComment() ? info->GetComment() : L"");
      if (FAILED(info->SetComment(comment->c_str()))) continue;
      ++changed;
    }
  log_.Info(L"new comment set on %d clips", changed);
  for (const auto& [store, group] : GroupByStore(clips)) {
    const auto cache = CacheOf(store);
    if (!cache) continue;
    const HRESULT written = cache->UpdateComment(group);
    if (SUCCEEDED(written)) continue;
    log_.Error(L"clip comment update failed : 0x%08x", static_cast<UINT>(written));
    for (const auto& clip : group)
      if (const auto kept = before.find(clip.Get()); kept != before.end())
        (void)QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetComment(kept->second.c_str());  // the text it held
  }
  ClipsChanged();
}

// The direction depends on the selection: if no clip is 3D the flag is set, otherwise it is
// cleared. A mixed selection matches neither state and is left alone. The other type bits are
// kept.
void CClipBaseView::OnClip3D() {
  if (!doc_) return;
  const CClipDoc::ThreeDState state = doc_->GetSelection3DState();
  if (!state.no3D && !state.all3D) return;
  for (const auto& clip : doc_->GetSelectedClips())
    if (const auto setter = QueryAs<IYolClipInfoSetter>(clip.Get()))
      setter->SetClipType(state.no3D ? clip->GetClipType() | kClipType3D : clip->GetClipType() & ~kClipType3D);
  ClipsChanged();
}

// Builds the menu as plain data in stages: the full list first, then items removed by settings,
// then items greyed by permissions, and label names and colours last. Returns nullopt without a
// document or when a selected clip has no additional info, and then no menu appears.
std::optional<ClipMenuModel> CClipBaseView::BuildClipMenu() {
  if (!doc_) return std::nullopt;
  const auto infos = SelectedAdditionalInfo(*doc_);
  if (!infos) return std::nullopt;
  ClipMenuModel labels;
  labels.push_back({kCmdLabelNone, L"None"});
  for (INT i = 0; i < CBrowserSetting::kLabelCount; ++i)
    labels.push_back({kCmdLabel1 + static_cast<UINT>(i), platform::FormatWide(L"Label %d", i + 1)});
  ClipMenuModel menu = {
      {kCmdOpenInPlayer, L"O&pen in player..."},
      {kCmdCopyClip, L"&Copy clip..."},
      {kCmdConvertClip, L"&Convert clip"},
      {kCmdDeleteClip, L"&Delete clip"},
      {kCmdRename, L"Re&name file..."},
      {},
      {kCmdTitle, L"Change tit&le..."},
      {kCmdComment, L"Enter co&mments..."},
      {0, L"&Label", true, false, std::nullopt, labels},
      {kCmdFavorite, L"&Favorites"},
      {kCmd3D, L"Set as &3D content"},
      {},
      {kCmdOpenClipFolder, L"&Open clip folder"},
      {kCmdRedoAnalysis, L"&Redo clip analysis"},
      {kCmdEditCopy, L"&Copy"},
  };
  if (settings_ && !settings_->GetCutToolButtonEnable()) RemoveMenuItem(menu, kCmdOpenInPlayer);
  if (settings_ && !settings_->GetCopyButtonEnable()) RemoveMenuItem(menu, kCmdCopyClip);
  if (settings_ && !settings_->GetDeleteButtonEnable()) RemoveMenuItem(menu, kCmdDeleteClip);
  RemoveMenuItem(menu, kCmdConvertClip);

  bool anyFavorite = false;
  for (const auto& info : *infos) anyFavorite = anyFavorite || (info->GetSpecialLabel() & kFavoriteBit) != 0;
  // Settings may already have removed the item, so a failed search is simply ignored.
  const auto grey = [&](UINT id) {
    if (ClipMenuItem* item = FindMenuItem(menu, id)) item->enabled = false;
  };
  if (doc_->selection.size() > 1) grey(kCmdRename);
  const CClipDoc::Permissions allowed = doc_->GetSelectionPermissions();
  if (ClipMenuItem* favorite = FindMenuItem(menu, kCmdFavorite)) favorite->checked = anyFavorite;
  if (!allowed.copyAndConvert) grey(kCmdCopyClip);
  if (!allowed.remove) {
    grey(kCmdDeleteClip);
    grey(kCmdRename);
  }
  if (!allowed.editTitle) grey(kCmdTitle);
  if (!allowed.labels) {
    grey(kCmdFavorite);
    grey(kCmdComment);
  }
  if (!allowed.openFolder) grey(kCmdOpenClipFolder);
  if (!allowed.redoAnalysis) grey(kCmdRedoAnalysis);
  // Without clip detection, redoing the analysis and renaming are greyed, whatever the permissions
  // say.
  if (!clipDetection_) {
    grey(kCmdRedoAnalysis);
    grey(kCmdRename);
  }
  // Reuses QueryCommand, so that the menu and the other users of that command follow one rule for
  // when clips may be copied.
  platform::ui::CommandState copy{};
  QueryCommand(kCmdEditCopy, copy);
  if (!copy.enabled) grey(kCmdEditCopy);

  const CClipDoc::ThreeDState three = doc_->GetSelection3DState();
  bool allow3D = true;
  // A single clip with this capability bit is enough to block the 3D item for the whole selection.
  for (const auto& clip : doc_->GetSelectedClips()) allow3D = allow3D && !(clip->GetClipCaps() & kCapsNo3D);
  if (ClipMenuItem* item = FindMenuItem(menu, kCmd3D)) {
    if (!allow3D || (!three.no3D && !three.all3D))
      item->enabled = false;
    else if (!three.no3D && three.all3D)
      item->text = kDisable3D;
  }
  if (!product_ || !product_->IsFeatureEnabled(kFeature3D)) RemoveMenuItem(menu, kCmd3D);

  for (ClipMenuItem& item : menu) {
    // Recognises the label submenu by its content, because its parent item has id 0 and cannot be
    // found by id.
    if (item.submenu.empty() || !FindMenuItem(item.submenu, kCmdLabel1)) continue;
    for (ClipMenuItem& label : item.submenu) {
      label.enabled = allowed.labels;
      // The None entry lies outside the label range and keeps its text. Without permission, labels
      // are greyed and stay "Label 1", "Label 2" and so on, with no colour swatch.
      if (!allowed.labels || label.id < kCmdLabel1 || label.id > kCmdLabel5 || !settings_) continue;
      const INT index = static_cast<INT>(label.id - kCmdLabel1);
      label.text = settings_->GetLabelTitle(index) ? settings_->GetLabelTitle(index) : label.text;
      label.swatch = ColorOf(settings_->GetLabelColor(index));
    }
    break;
  }
  return menu;
}

ClipMenuModel CClipBaseView::BuildEmptyAreaMenu() {
  ClipMenuModel menu = {{kCmdSelectAll, L"Select &all\tCtrl+A"}};
  menu[0].enabled = doc_ && !doc_->clips->empty();
  return menu;
}

namespace {

void Fill(QMenu& target, const ClipMenuModel& model, float scale) {
  for (const ClipMenuItem& item : model) {
    // This test must come before the one for id 0: the Label item also has id 0 and would
    // otherwise turn into a separator.
    if (!item.submenu.empty()) {
      Fill(*target.addMenu(QString::fromStdWString(item.text)), item.submenu, scale);
      continue;
    }
    if (item.id == 0) {
      target.addSeparator();
      continue;
    }
    QAction* action = target.addAction(QString::fromStdWString(item.text));
    action->setData(item.id);
    action->setEnabled(item.enabled);
    // An item is checkable only while it is ticked, so unticked items appear as ordinary entries.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    if (item.swatch) {
      // The inset leaves a black frame around the colour: one pixel at scale 1, two at scale 2,
      // within a fixed 16 by 16 icon.
      const int inset = static_cast<int>(scale);
      QPixmap swatch(16, 16);
      swatch.fill(Qt::black);
      QPainter painter(&swatch);
      painter.fillRect(swatch.rect().adjusted(inset, inset, -inset, -inset), *item.swatch);
      action->setIcon(QIcon(swatch));
    }
  }
}

}  // namespace

// Blocks until the user picks an item or closes the menu; in the latter case chosen is null. The
// command is sent synchronously, so it has been handled before the selection message is posted.
// That message goes out even when nothing was chosen.
void CClipBaseView::ShowMenu(const ClipMenuModel& model) {
  QMenu menu(GetView());
  Fill(menu, model, scaleX_);
  QAction* chosen = menu.exec(QCursor::pos());
  // The content window owns the menu's commands and hands them to the active view.
  QWidget* owner = GetView() ? GetView()->parentWidget() : nullptr;
  if (chosen && owner) platform::ui::SendMessage(platform::ui::HandleOf(owner), WM_COMMAND, chosen->data().toUInt(), 0);
  Post(WM_CLIP_SELECTION_CHANGED);
}

void CClipBaseView::ShowClipMenu() {
  if (const auto menu = BuildClipMenu()) ShowMenu(*menu);
}

void CClipBaseView::ShowEmptyAreaMenu() {
  // With clips selected, a click on the empty area still offers the commands for those clips.
  if (doc_ && !doc_->selection.empty()) {
    ShowClipMenu();
    return;
  }
  ShowMenu(BuildEmptyAreaMenu());
}

// Tries pictures in order: the still of the first chapter if the settings ask for it, then the
// single thumbnail copy, then the multiple one. An image file that cannot be loaded gives a null
// QImage, which leads to the next source or finally to a text tile.
QImage CClipBaseView::DrawDragTile(IYolClipInfo& clip, int index, QSize size) {
  QImage tile(size, QImage::Format_ARGB32);
  tile.fill(Qt::black);
  QImage source;
  LPCWSTR still = nullptr;
  if (settings_ && settings_->GetClipThumbnailType() != 0 && clip.GetChapterCount() > 0) {
    clip.GetChapter(0, &still);
    if (still && *still) source = QImage(QString::fromStdWString(still));
  }
  if (source.isNull() && creator_) {
    std::wstring copy;
    if (SUCCEEDED(creator_->GetSingleThumbnailCopyPath(&clip, copy)) ||
        SUCCEEDED(creator_->GetMultipleThumbnailCopyPath(&clip, copy)))
      source = QImage(QString::fromStdWString(copy)).copy(0, 0, 400, 225);
  }
  QPainter painter(&tile);
  if (!source.isNull()) {
    painter.drawImage(tile.rect(), source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return tile;
  }
  QFont font = painter.font();
  font.setPointSize(std::max(1, static_cast<int>(scaleX_ * 12)));
  painter.setFont(font);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  // Only the clip now being processed shows a percentage; the others show that they are waiting.
  const QString text =
      index == progressIndex ? QStringLiteral("%1%").arg(progressPercent) : QStringLiteral("Waiting...");
  painter.drawText(tile.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
  return tile;
}

// Stacks up to five tiles diagonally and puts a count on the front one. With three clips at scale
// 1 and 50 percent, tiles are 200 by 112 and the step is 10, so the picture measures 220 by 132.
// An empty selection gives a null image.
QImage CClipBaseView::CreateDragImage() {
  if (!doc_ || doc_->selection.empty()) return {};
  const SIZE tile = GetTileSize();
  const int step = static_cast<int>(scaleY_ * 10);
  std::vector<INT> shown(doc_->selection.begin(), doc_->selection.end());
  if (shown.size() > kMostDragTiles) shown.resize(kMostDragTiles);
  const int k = static_cast<int>(shown.size());
  QImage image((k - 1) * step + tile.cx, (k - 1) * step + tile.cy, QImage::Format_ARGB32);
  // Real transparency stands in for the colour key of the original.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Runs backwards so that the first selected clip is painted last and lies on top. With three
  // tiles the positions are (20, 0), (10, 10) and finally (0, 20).
  for (int i = k - 1; i >= 0; --i) {
    IYolClipInfo* clip = (*doc_->clips)[static_cast<size_t>(shown[static_cast<size_t>(i)])].Get();
    painter.drawImage(i * step, (k - 1 - i) * step,
                      DrawDragTile(*clip, shown[static_cast<size_t>(i)], QSize(tile.cx, tile.cy)));
  }
  const int count = static_cast<int>(doc_->selection.size());
  if (count > 1) {
    // The number shown is capped by the copy limit from the settings: 12 selected clips with a
    // limit of 10 show 10.
    const int shownCount = std::min(count, settings_ ? settings_->GetMaxClipboardCopyCount() : count);
    QFont font = painter.font();
    font.setPointSize(std::max(1, static_cast<int>(scaleX_ * 12)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QString text = QString::number(shownCount);
    const QSize textSize = painter.fontMetrics().size(Qt::TextSingleLine, text);
    const int width = textSize.width() + 2 * static_cast<int>(scaleX_ * 10);
    const int height = textSize.height() + 2 * static_cast<int>(scaleY_ * 8);
    // The same position as tile 0 in the loop above, so the count is centred on the front tile
    // rather than on the whole picture.
    const QRect front(0, (k - 1) * step, tile.cx, tile.cy);
    QRect badge(front.center().x() - width / 2, front.center().y() - height / 2, width, height);
    // On a narrow tile a wide count could start left of the picture and lose its first digit.
    if (badge.left() < 1) badge.moveLeft(1);
    const qreal corner = static_cast<int>(scaleY_ * 5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(badge, corner, corner);
    painter.setBrush(QColor(0x6E, 0x6E, 0x6E));
    // Painting a smaller grey plate over the white one leaves a white rim two scaled pixels wide.
    painter.drawRoundedRect(badge.adjusted(static_cast<int>(scaleX_ * 2), static_cast<int>(scaleY_ * 2),
                                           -static_cast<int>(scaleX_ * 2), -static_cast<int>(scaleY_ * 2)),
                            corner, corner);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, text);
  }
  return image;
}

// Fails when there is nothing to drag. S_OK means that the drag was run, not that the clips were
// dropped anywhere.
HRESULT CClipBaseView::BeginClipDrag() {
  const QImage image = CreateDragImage();
  if (image.isNull() || !doc_) return E_FAIL;
  DoDragClips(*doc_, GetView(), QPixmap::fromImage(image));
  return S_OK;
}
