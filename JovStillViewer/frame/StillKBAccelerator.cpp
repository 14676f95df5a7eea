/*
 * Builds the shortcut object from a constant table of defaults and then has it load its file, two
 * steps that can fail separately.
 */
#include "JovStillViewer/frame/StillKBAccelerator.h"

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/resources/StillViewerStrings.h"
#include "common/ui/CKBAccelerator.h"

namespace {

struct DefaultRow {
  INT id;
  WORD command;
  WORD key;
  BYTE modifiers;
};

constexpr BYTE kCtrl = FVIRTKEY | FNOINVERT | FCONTROL;
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;

// The keys are virtual-key codes: 0x43 and 0x2D with kCtrl are Ctrl+C and Ctrl+Insert, 0x25 and
// 0x27 the left and right arrows.
constexpr DefaultRow kDefaults[] = {
    {1000, ID_EDIT_COPY, 0x43, kCtrl},        {1001, ID_EDIT_COPY, 0x2D, kCtrl},
    {1900, ID_PREV_STILL, 0x25, kPlain},      {1901, ID_NEXT_STILL, 0x27, kPlain},
    {2000, ID_STILL_FULLSCREEN, 0x46, kCtrl}, {2001, ID_CANCEL_STILL_FULLSCREEN, 0x1B, kPlain},
};

}  // namespace

JOV_KB_ACCEL_SETTING_LIST StillKBAcceleratorDefaults() {
  JOV_KB_ACCEL_SETTING_LIST defaults;
  for (const DefaultRow& row : kDefaults) {
    // The command id doubles as the string id, so a new row also needs a text in the string table.
    defaults.push_back(MakeDefaultKBAccelSetting(row.id, {row.modifiers, row.key, row.command}, kKBCategoryStillViewer,
                                                 LoadStillViewerString(row.command)));
  }
  return defaults;
}

HRESULT CreateStillKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product, IJovLogWriter* log) {
  if (!out) return E_POINTER;
  platform::ComPtr<IJovKBAccelerator> made;
  const HRESULT created = CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product, log, kStillKBAcceleratorFile,
                                              StillKBAcceleratorDefaults());
  // A failed creation leaves out untouched, whereas a failed load still hands over the object,
  // which the caller must release.
  if (FAILED(created)) return created;
  const HRESULT loaded = made->Load();
  *out = made.Detach();
  return loaded;
}
