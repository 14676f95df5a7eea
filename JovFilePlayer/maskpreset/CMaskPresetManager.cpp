/*
 * Load and ResetDocument both empty the list and put the selection back to -1, while Save reports
 * S_FALSE and touches no state.
 */
#include "JovFilePlayer/maskpreset/CMaskPresetManager.h"

CMaskPresetManager::CMaskPresetManager(IJovLogWriter* log, IJovProductPlayerSetting* product, std::wstring path)
    : log_(log), product_(product), path_(std::move(path)) {}

HRESULT CMaskPresetManager::Load() {
  presets_.clear();
  selected_ = -1;
  return S_FALSE;
}

HRESULT CMaskPresetManager::Save() { return S_FALSE; }

void CMaskPresetManager::ResetDocument() {
  presets_.clear();
  selected_ = -1;
}
