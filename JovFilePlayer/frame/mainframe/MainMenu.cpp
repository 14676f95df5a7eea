/*
 * Builds the menu bar and its popups from constant tables, each command item being the action that
 * CommandActions gives for its id. FillMainMenu keeps the top menus and refills them through Fill,
 * which calls itself for nested popups. The 3D and rotation popups depend on the clip's tracks and
 * so are not in the tables: one shared template builds both, and a function from track and value
 * to command id tells them apart.
 */
#include "JovFilePlayer/frame/mainframe/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <span>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/text/Format.h"

namespace {

// One entry of a menu: a command (id and text), a separator (id 0, no
// text) or a popup (id 0, text, items).
struct MenuEntry {
  UINT id;
  const wchar_t* text;
  std::span<const MenuEntry> items;
};

constexpr MenuEntry kSeparator{0, nullptr, {}};

constexpr UINT kStringLayoutEqual = 232;
constexpr UINT kStringLayoutMain = 233;
constexpr UINT kStringLayoutPicture = 234;
constexpr UINT kStringLayoutSelected = 235;
constexpr UINT kStringChannel = 206;
constexpr UINT kStringPreview3D = 288;
constexpr UINT kStringPreviewRotation = 110;

constexpr MenuEntry kFile[] = {{22772, L"&Open file...", {}},    kSeparator, {22921, L"Open IN/OUT file", {}},
                               {22922, L"Save IN/OUT file", {}}, kSeparator, {57665, L"E&xit", {}}};
constexpr MenuEntry kEdit[] = {
    {57643, L"&Undo", {}}, {57644, L"&Redo", {}}, kSeparator, {57634, L"&Copy", {}}, {57642, L"Select &All", {}}};
// The layout items take their texts from the string table.
constexpr MenuEntry kLayout[] = {{343, nullptr, {}}, {344, nullptr, {}}, {345, nullptr, {}}, {346, nullptr, {}}};
constexpr MenuEntry kWaveform[] = {
    {33059, L"None", {}}, {33060, L"Display over video file", {}}, {33061, L"Display independently", {}}};
constexpr MenuEntry kMaskView[] = {{22913, L"None", {}}};
constexpr MenuEntry kView[] = {{0, L"Preview &layout", kLayout},
                               kSeparator,
                               {22856, L"Full screen", {}},
                               kSeparator,
                               {22881, L"Re&cording information", {}},
                               {0, L"&Waveform", kWaveform},
                               {0, L"&Mask view", kMaskView},
                               kSeparator,
                               {33067, L"Refresh", {}}};
constexpr MenuEntry kTool[] = {{22879, L"&Player options...", {}},
                               kSeparator,
                               {22906, L"&Mask preset settings...", {}},
                               kSeparator,
                               {33034, L"A&nalysis plugin...", {}},
                               {33053, L"&Deleting analysis results...", {}},
                               kSeparator,
                               {22911, L"&Annotation", {}}};
constexpr MenuEntry kHelp[] = {{57670, L"&Help...", {}},
                               kSeparator,
                               {33032, L"&Upload support files...", {}},
                               kSeparator,
                               {57664, L"&About...", {}}};
constexpr MenuEntry kBar[] = {
    {0, L"&File", kFile}, {0, L"&Edit", kEdit}, {0, L"&View", kView}, {0, L"&Tool", kTool}, {0, L"&Help", kHelp}};

// The place in this list is the value passed to Preview3DCommand, so reordering the texts changes
// which command each item sends.
constexpr const wchar_t* kThreeDTexts[] = {L"None", L"Left screen only", L"Right screen only", L"Top screen only",
                                           L"Bottom screen only"};
constexpr const wchar_t* kRotationTexts[] = {L"None", L"Rotate 90°", L"Rotate 180°", L"Rotate 270°"};

QString TextOf(const MenuEntry& entry) {
  if (entry.text) return QString::fromWCharArray(entry.text);
  // Only the layout commands come here without a text. Their ids and string numbers run in
  // different orders: 344 takes 234 and 345 takes 233.
  switch (entry.id) {
    case 343:
      return QString::fromStdWString(LoadPlayerString(kStringLayoutEqual));
    case 344:
      return QString::fromStdWString(LoadPlayerString(kStringLayoutPicture));
    case 345:
      return QString::fromStdWString(LoadPlayerString(kStringLayoutMain));
    default:
      return QString::fromStdWString(LoadPlayerString(kStringLayoutSelected));
  }
}

void AddCommand(QMenu& menu, platform::ui::CommandActions& commands, UINT id, const QString& text) {
  QAction* action = commands.Add(id, text);
  // Set on each call, so text changed since an earlier filling, such as an added key name, does
  // not stay on the action.
  action->setText(text);
  menu.addAction(action);
}

void Fill(QMenu& menu, std::span<const MenuEntry> entries, platform::ui::CommandActions& commands, QWidget& owner) {
  for (const MenuEntry& entry : entries) {
    // Tested before the id, since popups and separators both have id 0 and only the items tell
    // them apart.
    if (!entry.items.empty()) {
      auto* popup = new QMenu(TextOf(entry), &owner);
      Fill(*popup, entry.items, commands, owner);
      menu.addMenu(popup);
    } else if (entry.id == 0) {
      menu.addSeparator();
    } else {
      AddCommand(menu, commands, entry.id, TextOf(entry));
    }
  }
}

QString ChannelCaption(INT track) {
  // Tracks count from 0 in the code but from 1 in the caption, so track 0 is captioned with 1.
  return QString::fromStdWString(platform::FormatWide(L"%s %d", LoadPlayerString(kStringChannel).c_str(), track + 1));
}

// Items of one track: the texts' values in order.
template <typename CommandOf>
void FillTrack(QMenu& menu, INT track, std::span<const wchar_t* const> texts, CommandOf commandOf,
               platform::ui::CommandActions& commands) {
  for (std::size_t value = 0; value < texts.size(); ++value)
    AddCommand(menu, commands, commandOf(track, static_cast<INT>(value)), QString::fromWCharArray(texts[value]));
}

template <typename CommandOf>
QMenu* MakeTrackPopup(const QString& caption, INT trackCount, bool perChannel, std::span<const wchar_t* const> texts,
                      CommandOf commandOf, platform::ui::CommandActions& commands, QWidget& owner) {
  auto* popup = new QMenu(caption, &owner);
  if (trackCount <= 0) {
    // Without tracks the popup still gets the first text with track 0's command, so it is not left
    // empty.
    AddCommand(*popup, commands, commandOf(0, 0), QString::fromWCharArray(texts[0]));
  } else if (!perChannel) {
    // A single list is shown and sends the commands of track 0, however many tracks there are.
    FillTrack(*popup, 0, texts, commandOf, commands);
  } else {
    for (INT track = 0; track < trackCount; ++track) {
      // Owned by the popup and not by owner, so the channel menus are deleted along with it.
      auto* channel = new QMenu(ChannelCaption(track), popup);
      FillTrack(*channel, track, texts, commandOf, commands);
      popup->addMenu(channel);
    }
  }
  return popup;
}

}  // namespace

void FillMainMenu(QMenuBar& bar, platform::ui::CommandActions& commands, QWidget& owner) {
  const QList<QAction*> existing = bar.actions();
  for (std::size_t i = 0; i < std::size(kBar); ++i) {
    QMenu* menu = static_cast<qsizetype>(i) < existing.size() ? existing[static_cast<qsizetype>(i)]->menu() : nullptr;
    if (!menu) menu = bar.addMenu(QString::fromWCharArray(kBar[i].text));
    // Clearing a menu does not delete its popups, as they belong to owner. The deletion is left to
    // the event loop because a refill can run from within a menu's aboutToShow.
    for (QAction* action : menu->actions())
      if (QMenu* popup = action->menu(); popup && popup->parent() == &owner) popup->deleteLater();
    menu->clear();
    Fill(*menu, kBar[i].items, commands, owner);
  }
}

// Each track takes five ids, one for each text: track 2 with value 4 gives 22984, and track 3 with
// value 0 gives 22986.
UINT Preview3DCommand(INT track, INT value) {
  // 22985 stays unused: the fourth track starts at 22986.
  const UINT first = track < 3 ? 22970u + 5u * static_cast<UINT>(track) : 22986u;
  return first + static_cast<UINT>(value);
}

UINT RotationCommand(INT track, INT degrees) {
  // degrees must be a multiple of 90, as the division drops any rest: track 1 at 180 gives 33036 +
  // 4 + 2 = 33042.
  return 33036u + 4u * static_cast<UINT>(track) + static_cast<UINT>(degrees / 90);
}

QMenu* MakePreview3DPopup(INT trackCount, bool perChannel, platform::ui::CommandActions& commands, QWidget& owner) {
  return MakeTrackPopup(QString::fromStdWString(LoadPlayerString(kStringPreview3D)), trackCount, perChannel,
                        kThreeDTexts, Preview3DCommand, commands, owner);
}

QMenu* MakeRotationPopup(INT trackCount, bool perChannel, platform::ui::CommandActions& commands, QWidget& owner) {
  // The template passes a list index, which is turned into degrees for RotationCommand: index 3
  // becomes 270.
  return MakeTrackPopup(
      QString::fromStdWString(LoadPlayerString(kStringPreviewRotation)), trackCount, perChannel, kRotationTexts,
      [](INT track, INT value) { return RotationCommand(track, value * 90); }, commands, owner);
}

QAction* FindPopupByFirstCommand(QMenu& menu, UINT firstId) {
  for (QAction* entry : menu.actions()) {
    QMenu* popup = entry->menu();
    // Empty popups are passed over, since front() needs an entry. Only the menu's direct entries
    // are searched, and the action returned is the one a caller removes from the menu.
    if (!popup || popup->actions().isEmpty()) continue;
    if (popup->actions().front()->data().toUInt() == firstId) return entry;
  }
  return nullptr;
}
