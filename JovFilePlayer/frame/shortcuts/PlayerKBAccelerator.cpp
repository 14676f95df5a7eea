/*
 * Builds the player's default shortcut records from constant tables and makes the accelerator
 * object that starts from them. PlayerKBAcceleratorDefaults reads two product features, then
 * appends the main rows, the four IN/OUT rows and the split row, in that order. RecordOf turns
 * each row into a record and looks up its text by command number. CreatePlayerKBAccelerator passes
 * the finished list to the shared factory and then loads the file, so the defaults are in place
 * before loading starts.
 */
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CKBAccelerator.h"

namespace {

// FVIRTKEY makes the key field a virtual-key code instead of a character code. Letters and digits
// can still be written as 'C' or '1', because their virtual-key codes equal the uppercase ASCII
// values.
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;
constexpr BYTE kCtrl = kPlain | FCONTROL;
constexpr BYTE kShift = kPlain | FSHIFT;
constexpr BYTE kAlt = kPlain | FALT;
constexpr BYTE kCtrlShift = kCtrl | FSHIFT;

constexpr WORD kBackspace = 0x08;
constexpr WORD kEnter = 0x0D;
constexpr WORD kEscape = 0x1B;
constexpr WORD kSpace = 0x20;
constexpr WORD kPageUp = 0x21;
constexpr WORD kPageDown = 0x22;
constexpr WORD kEnd = 0x23;
constexpr WORD kHome = 0x24;
constexpr WORD kLeft = 0x25;
constexpr WORD kRight = 0x27;
constexpr WORD kInsert = 0x2D;
constexpr WORD kDelete = 0x2E;
constexpr WORD kF5 = 0x74;
// The bracket codes name key positions that carry [ and ] on a US keyboard; other layouts may
// print different characters there.
constexpr WORD kOpenBracket = 0xDB;
constexpr WORD kCloseBracket = 0xDD;

// One default shortcut. The id tells records apart, not the command: 22838 appears under 1200 for
// Enter and under 1201 for Space.
struct DefaultRow {
  INT id;
  WORD command;
  WORD key;
  BYTE modifiers;
  INT category;
  // Rows that leave this out are listed for every product.
  bool needsAllChannelsAndLayouts = false;
};

// Row order is the order of the resulting list. Five of the 41 rows carry the feature flag, so
// with the IN/OUT and split rows the list has 46 records with the feature and 41 without it.
constexpr DefaultRow kRows[] = {
    {1000, 57634, 'C', kCtrl, kKBCategoryEdit},
    {1001, 57634, kInsert, kCtrl, kKBCategoryEdit},
    {1002, 57644, 'Y', kCtrl, kKBCategoryEdit},
    {1003, 57643, 'Z', kCtrl, kKBCategoryEdit},
    {1004, 57643, kBackspace, kAlt, kKBCategoryEdit},
    {1005, 57642, 'A', kCtrl, kKBCategoryEdit},
    {1100, 22895, kDelete, kPlain, kKBCategoryTimeline},
    {1101, 22943, kDelete, kShift, kKBCategoryTimeline},
    {1200, 22838, kEnter, kPlain, kKBCategoryTimeline},
    {1201, 22838, kSpace, kPlain, kKBCategoryTimeline},
    {1202, 22886, kEnter, kCtrl, kKBCategoryTimeline},
    {1203, 22886, kSpace, kCtrl, kKBCategoryTimeline},
    {1204, 22779, kEnter, kShift, kKBCategoryTimeline},
    {1205, 22779, kSpace, kShift, kKBCategoryTimeline},
    {1206, 22884, kEnter, kCtrlShift, kKBCategoryTimeline},
    {1207, 22884, kSpace, kCtrlShift, kKBCategoryTimeline},
    {1300, 315, 'J', kPlain, kKBCategoryTimeline},
    {1301, 316, 'K', kPlain, kKBCategoryTimeline},
    {1302, 318, 'L', kPlain, kKBCategoryTimeline},
    {1303, 22841, 'J', kCtrl, kKBCategoryTimeline},
    {1304, 22839, 'L', kCtrl, kKBCategoryTimeline},
    {1305, 329, kLeft, kPlain, kKBCategoryTimeline},
    {1306, 330, kRight, kPlain, kKBCategoryTimeline},
    {1400, 319, kLeft, kCtrl, kKBCategoryTimeline},
    {1401, 319, kPageUp, kPlain, kKBCategoryTimeline},
    {1402, 320, kRight, kCtrl, kKBCategoryTimeline},
    {1403, 320, kPageDown, kPlain, kKBCategoryTimeline},
    {1404, 324, kLeft, kShift, kKBCategoryTimeline},
    {1405, 323, kRight, kShift, kKBCategoryTimeline},
    {1406, 22850, kHome, kPlain, kKBCategoryTimeline},
    {1407, 22851, kEnd, kPlain, kKBCategoryTimeline},
    {1600, 335, 'T', kCtrl, kKBCategoryEdit},
    {1601, 22915, 'T', kCtrlShift, kKBCategoryEdit, true},
    {1602, 22914, 'T', kShift, kKBCategoryEdit},
    {1700, 22856, 'F', kCtrl, kKBCategoryPreview},
    {1701, 22857, kEscape, kPlain, kKBCategoryPreview},
    {1800, 343, '1', kCtrl, kKBCategoryPreview, true},
    {1801, 345, '2', kCtrl, kKBCategoryPreview, true},
    {1802, 344, '3', kCtrl, kKBCategoryPreview, true},
    {1803, 346, '4', kCtrl, kKBCategoryPreview, true},
    {2100, 33067, kF5, kPlain, kKBCategoryTimeline},
};

// Setting the IN and OUT points, then moving them to the current position.
constexpr DefaultRow kInOutRows[] = {
    {1500, 321, 'I', kPlain, kKBCategoryEdit},
    {1501, 322, 'O', kPlain, kKBCategoryEdit},
    {1502, 22782, kOpenBracket, kPlain, kKBCategoryEdit},
    {1503, 22783, kCloseBracket, kPlain, kKBCategoryEdit},
};
// With the keys swapped, I and O move the points and the brackets set them.
constexpr int kSwappedInOutOrder[] = {2, 3, 0, 1};

// Stands apart from kRows so that it can be appended after the IN/OUT rows, whichever way their
// keys are assigned.
constexpr DefaultRow kSplitRow = {1504, 22941, 'D', kPlain, kKBCategoryEdit};

// The key is a separate argument because an IN/OUT row may be given another row's key; id,
// modifiers, command and category still come from the row. The braces follow the field order
// flags, key, command.
std::shared_ptr<_JOV_KB_ACCEL_SETTING> RecordOf(const DefaultRow& row, WORD key) {
  return MakeDefaultKBAccelSetting(row.id, {row.modifiers, key, row.command}, row.category,
                                   LoadPlayerString(row.command));
}

}  // namespace

JOV_KB_ACCEL_SETTING_LIST PlayerKBAcceleratorDefaults(IJovProductPlayerSetting& product) {
  const bool allChannelsAndLayouts = product.IsPlayerFeatureEnabled(kFeatureAllChannelsAndLayouts);
  const bool swapInOut = product.IsPlayerFeatureEnabled(kFeatureSwapInOutKeys);
  JOV_KB_ACCEL_SETTING_LIST defaults;
  for (const DefaultRow& row : kRows) {
    if (row.needsAllChannelsAndLayouts && !allChannelsAndLayouts) continue;
    defaults.push_back(RecordOf(row, row.key));
  }
  for (std::size_t slot = 0; slot < std::size(kInOutRows); ++slot) {
    // The slot fixes the key and the row fixes the command. Swapped, slot 0 takes row 2, so
    // command 22782 with id 1502 gets 'I', and slot 2 takes row 0, so command 321 gets the open
    // bracket. kSwappedInOutOrder therefore needs one valid index for each row of kInOutRows.
    const DefaultRow& row = kInOutRows[swapInOut ? kSwappedInOutOrder[slot] : slot];
    defaults.push_back(RecordOf(row, kInOutRows[slot].key));
  }
  defaults.push_back(RecordOf(kSplitRow, kSplitRow.key));
  return defaults;
}

// On a null argument or a failed creation, out is left unwritten.
HRESULT CreatePlayerKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product, IJovLogWriter* log) {
  if (!out || !product) return E_POINTER;
  platform::ComPtr<IJovKBAccelerator> made;
  const HRESULT created = CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product, log, kPlayerKBAcceleratorFile,
                                              PlayerKBAcceleratorDefaults(*product));
  if (FAILED(created)) return created;
  // The load result is kept and returned after the object is handed over, so a caller may get a
  // failure code together with an object it has to release.
  const HRESULT loaded = made->Load();
  *out = made.Detach();
  return loaded;
}
