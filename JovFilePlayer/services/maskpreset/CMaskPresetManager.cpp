/*
 * Loads the preset list from an XML document and saves it back through a printer that swaps the
 * list in while the rest of the document is written as loaded. Two pieces of state guard the file
 * between these calls: keepFile_ marks one that was refused, and saved_ holds copies of the
 * presets to tell whether the user changed any. Save() needs a document with a presetList, from a
 * successful Load() or from ResetDocument().
 */
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"

#include <sys/stat.h>

#include <algorithm>

#include "JovFilePlayer/services/maskpreset/KeptFileCopy.h"
#include "JovFilePlayer/services/maskpreset/MaskPresetXml.h"
#include "JovFilePlayer/services/maskpreset/MaskPresetXmlNames.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

using tinyxml2::XMLElement;

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool AnythingAt(const std::wstring& path) {
  struct stat status {};
  return lstat(platform::WideToUtf8(path).c_str(), &status) == 0;
}

XMLElement* PresetListOf(tinyxml2::XMLDocument* document) {
  // The root wherever it stands among the top-level nodes, so that a file
  // without a declaration, or with a comment before the root, still loads.
  XMLElement* root = document ? document->FirstChildElement(kMaskPresetRoot) : nullptr;
  return root ? root->FirstChildElement(kMaskPresetListElement) : nullptr;
}

}  // namespace

CMaskPresetManager::CMaskPresetManager(IJovLogWriter* log, IJovProductPlayerSetting* product, std::wstring path)
    : log_(log), product_(product), path_(std::move(path)) {}

HRESULT CMaskPresetManager::Load() {
  XmlDocumentHolder document;
  const HRESULT hr = XmlDocLoadFromFile(log_.Get(), document, path_);
  document_ = document;
  if (FAILED(hr)) {
    // A missing file holds nothing to lose; any other is kept.
    keepFile_ = AnythingAt(path_);
    return hr;
  }
  const XMLElement* root = document->FirstChildElement(kMaskPresetRoot);
  if (!root) {
    log_.Error(L"mask preset file has no sov5client element : %s", path_.c_str());
    return Refuse(E_FAIL);
  }
  // Runs before ReadMaskPresets, so an oversized file costs no preset objects.
  if (HasMoreElementsThan(*root, kMostElements)) {
    log_.Error(L"mask preset file has more than %zu elements : %s", kMostElements, path_.c_str());
    return Refuse(E_FAIL);
  }
  const XMLElement* presetList = PresetListOf(document.get());
  if (!presetList) {
    log_.Error(L"mask preset file has no presetList element : %s", path_.c_str());
    return Refuse(E_FAIL);
  }
  // From here nothing can refuse the file. The index goes back to -1 because it counted positions
  // in the replaced list, and the copies are taken once the new list is in place.
  presets_ = ReadMaskPresets(*presetList);
  selectedIndex_ = -1;
  keepFile_ = false;
  RememberSavedPresets();
  return presets_.empty() ? S_FALSE : S_OK;
}

HRESULT CMaskPresetManager::Refuse(HRESULT result) {
  keepFile_ = true;
  return result;
}

HRESULT CMaskPresetManager::Save() {
  XMLElement* presetList = PresetListOf(document_.get());
  if (!presetList) {
    log_.Error(L"CMaskPresetManager::Save() no presetList element");
    return E_FAIL;
  }
  if (keepFile_) {
    if (!PresetsChanged()) {
      log_.Info(L"mask presets unchanged, the file that was not read is left as it is : %s", path_.c_str());
      return S_FALSE;
    }
    const std::wstring kept = path_ + L".bak";
    if (AnythingAt(path_)) {
      // A failed copy ends the save here, before the only original is overwritten.
      if (const int error = KeepCopyOfFile(path_, kept); error != 0) {
        log_.Error(L"mask preset file cannot be kept, not saved. err : %d : %s", error, kept.c_str());
        return platform::HResultFromErrno(error);
      }
      log_.Warn(L"mask preset file not accepted, kept as : %s", kept.c_str());
    }
  }
  MaskPresetPrinter printer(*presetList, presets_);
  const HRESULT hr = XmlDocSaveToFile(log_.Get(), *document_, printer, path_);
  // After a failed write keepFile_ stays set, so the next attempt checks and copies again.
  if (SUCCEEDED(hr)) {
    keepFile_ = false;
    RememberSavedPresets();
  }
  return hr;
}

// Leaves keepFile_ and saved_ alone: after a refused load, Save() gets a presetList to fill while
// the refused file stays protected.
void CMaskPresetManager::ResetDocument() { document_ = NewMaskPresetDocument(); }

// Compares addresses, so two presets with equal names and masks are still told apart.
INT CMaskPresetManager::IndexOf(const MASK_PREST* preset) const {
  const auto found =
      std::find_if(presets_.begin(), presets_.end(), [&](const MASK_PRESET_PTR& p) { return p.get() == preset; });
  return found == presets_.end() ? -1 : static_cast<INT>(found - presets_.begin());
}

// Compares values in order, so a reordered list or one of another length counts as changed.
// Entries must not be null.
bool CMaskPresetManager::PresetsChanged() const {
  return !std::equal(presets_.begin(), presets_.end(), saved_.begin(), saved_.end(),
                     [](const MASK_PRESET_PTR& preset, const MASK_PREST& saved) { return *preset == saved; });
}

// Copies the presets themselves, not the pointers: dialogs edit the shared objects in place, and a
// shared copy would change along with them.
void CMaskPresetManager::RememberSavedPresets() {
  saved_.clear();
  for (const MASK_PRESET_PTR& preset : presets_) saved_.push_back(*preset);
}
