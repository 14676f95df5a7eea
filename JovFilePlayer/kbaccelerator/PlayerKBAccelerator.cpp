/*
 * Builds the player's default shortcut records and hands them to the shared accelerator object,
 * which then loads its file over them. PlayerKBAcceleratorDefaults turns fixed rows into records,
 * leaving out or rearranging some by product feature, and Record fills in the texts.
 * CreatePlayerKBAccelerator passes that list in at creation, before Load runs.
 */
#include "JovFilePlayer/kbaccelerator/PlayerKBAccelerator.h"

#include "JovFilePlayer/resources/PlayerStrings.h"
#include "common/CKBAccelerator.h"
#include "common/KeyNames.h"

namespace {

constexpr INT kFeatureMultiTrack = 6;
constexpr INT kFeatureSwappedInOutKeys = 33;

// FVIRTKEY marks the key as a virtual-key code rather than a character, so the letters below are
// written in upper case, as their key codes are.
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;
constexpr BYTE kCtrl = kPlain | FCONTROL;
constexpr BYTE kShift = kPlain | FSHIFT;
constexpr BYTE kAlt = kPlain | FALT;
constexpr BYTE kCtrlShift = kCtrl | FSHIFT;

struct DefaultRow {
  INT id;
  WORD command;
  WORD key;
  BYTE modifiers;
  INT category;
  bool multiTrackOnly;
};

// One command may have several rows, each with its own id: 57634 is on Ctrl+C as 1000 and on
// Ctrl+Insert as 1001.
constexpr DefaultRow kRows[] = {
    {1000, 57634, 'C', kCtrl, 2, false},       {1001, 57634, 0x2D, kCtrl, 2, false},
    {1002, 57644, 'Y', kCtrl, 2, false},       {1003, 57643, 'Z', kCtrl, 2, false},
    {1004, 57643, 0x08, kAlt, 2, false},       {1005, 57642, 'A', kCtrl, 2, false},
    {1100, 22895, 0x2E, kPlain, 1, false},     {1101, 22943, 0x2E, kShift, 1, false},
    {1200, 22838, 0x0D, kPlain, 1, false},     {1201, 22838, 0x20, kPlain, 1, false},
    {1202, 22886, 0x0D, kCtrl, 1, false},      {1203, 22886, 0x20, kCtrl, 1, false},
    {1204, 22779, 0x0D, kShift, 1, false},     {1205, 22779, 0x20, kShift, 1, false},
    {1206, 22884, 0x0D, kCtrlShift, 1, false}, {1207, 22884, 0x20, kCtrlShift, 1, false},
    {1300, 315, 'J', kPlain, 1, false},        {1301, 316, 'K', kPlain, 1, false},
    {1302, 318, 'L', kPlain, 1, false},        {1303, 22841, 'J', kCtrl, 1, false},
    {1304, 22839, 'L', kCtrl, 1, false},       {1305, 329, 0x25, kPlain, 1, false},
    {1306, 330, 0x27, kPlain, 1, false},       {1400, 319, 0x25, kCtrl, 1, false},
    {1401, 319, 0x21, kPlain, 1, false},       {1402, 320, 0x27, kCtrl, 1, false},
    {1403, 320, 0x22, kPlain, 1, false},       {1404, 324, 0x25, kShift, 1, false},
    {1405, 323, 0x27, kShift, 1, false},       {1406, 22850, 0x24, kPlain, 1, false},
    {1407, 22851, 0x23, kPlain, 1, false},     {1600, 335, 'T', kCtrl, 2, false},
    {1601, 22915, 'T', kCtrlShift, 2, true},   {1602, 22914, 'T', kShift, 2, false},
    {1700, 22856, 'F', kCtrl, 4, false},       {1701, 22857, 0x1B, kPlain, 4, false},
    {1800, 343, '1', kCtrl, 4, true},          {1801, 345, '2', kCtrl, 4, true},
    {1802, 344, '3', kCtrl, 4, true},          {1803, 346, '4', kCtrl, 4, true},
    {2100, 33067, 0x74, kPlain, 1, false},
};

struct InOutRow {
  INT id;
  WORD command;
};
constexpr InOutRow kInOutRows[] = {{1500, 321}, {1501, 322}, {1502, 22782}, {1503, 22783}};
constexpr WORD kInOutKeys[] = {'I', 'O', 0xDB, 0xDD};

std::shared_ptr<_JOV_KB_ACCEL_SETTING> Record(INT id, WORD command, WORD key, BYTE modifiers, INT category) {
  auto record = std::make_shared<_JOV_KB_ACCEL_SETTING>();
  record->id = id;
  // ACCEL takes the flags first, then key and command, which is not the order of the parameters.
  record->accel = {modifiers, key, command};
  record->category = category;
  record->keyName = VirtualKeyToText(key);
  const std::wstring text = LoadPlayerString(command);
  // The text is split at its first line feed: Play, CR, LF, Starts playing gives the name Play and
  // the description Starts playing. A text without a line feed serves as both.
  const std::size_t split = text.find(L'\n');
  record->commandName = split == std::wstring::npos ? text : text.substr(0, split);
  if (!record->commandName.empty() && record->commandName.back() == L'\r') record->commandName.pop_back();
  record->commandDescription = split == std::wstring::npos ? text : text.substr(split + 1);
  return record;
}

}  // namespace

JOV_KB_ACCEL_SETTING_LIST PlayerKBAcceleratorDefaults(IJovProductPlayerSetting* product) {
  // Without a product both features count as off.
  const bool multiTrack = product && product->IsPlayerFeatureEnabled(kFeatureMultiTrack);
  const bool swapped = product && product->IsPlayerFeatureEnabled(kFeatureSwappedInOutKeys);
  JOV_KB_ACCEL_SETTING_LIST defaults;
  for (const DefaultRow& row : kRows) {
    if (row.multiTrackOnly && !multiTrack) continue;
    defaults.push_back(Record(row.id, row.command, row.key, row.modifiers, row.category));
  }
  // With the swap the change rows come first, on I and O.
  constexpr std::size_t kPlainOrder[] = {0, 1, 2, 3};
  // Swapped, i = 0 takes row 2, so 1502 with command 22782 lands on I, and i = 2 takes row 0, so
  // 1500 with command 321 lands on 0xDB. An id keeps its command either way; only the key differs.
  constexpr std::size_t kSwappedOrder[] = {2, 3, 0, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    const InOutRow& row = kInOutRows[(swapped ? kSwappedOrder : kPlainOrder)[i]];
    defaults.push_back(Record(row.id, row.command, kInOutKeys[i], kPlain, 2));
  }
  defaults.push_back(Record(1504, 22941, 'D', kPlain, 2));
  return defaults;
}

HRESULT CreatePlayerKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product, IJovLogWriter* log) {
  if (!out) return E_POINTER;
  platform::ComPtr<IJovKBAccelerator> made;
  const HRESULT created = CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product, log, kPlayerKBAcceleratorFile,
                                              PlayerKBAcceleratorDefaults(product));
  // A failed creation leaves *out unwritten.
  if (FAILED(created)) return created;
  const HRESULT loaded = made->Load();
  *out = made.Detach();
  // A failed load still hands over the object, so the caller owns a reference to release even when
  // the result is a failure.
  return loaded;
}
