#pragma once
// The player's mask presets: the list the dialogs and the frame read and
// change directly, the current preset (-1 for none), and "MaskPreset.xml"
// they are kept in, read and written whole through the XML file helpers.
//
// A file that is there but cannot be taken (unreadable, not well-formed,
// without a "sov5client" element or its "presetList", or larger than any
// user makes) leaves the presets in memory as they were, and is never
// overwritten by a list the user did not change; before presets the user
// did change replace it, it is copied to "MaskPreset.xml.bak".
//
// Threads: the UI thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "JovFilePlayer/services/clipservices/ClipServices.h"
#include "JovFilePlayer/services/maskpreset/MaskPreset.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "common/log/JovLog.h"
#include "common/xml/XmlDocFile.h"
#include "platform/com/ComPtr.h"

class CMaskPresetManager final : public MaskPresetManagerService {
 public:
  // Far more elements than presets any user keeps; a file with more is
  // refused before its presets are read.
  static constexpr std::size_t kMostElements = std::size_t{1} << 20;

  // path: the file, usually the product's data folder joined with
  // kMaskPresetFileName; SetFilePath may set it later.
  CMaskPresetManager(IJovLogWriter* log, IJovProductPlayerSetting* product, std::wstring path = {});

  // Reads the file into a new document and, on success, a new list; the
  // current index becomes -1. S_OK with presets, S_FALSE when the list has
  // none; the XML load's failure when the file cannot be read or parsed;
  // E_FAIL without the root, its "presetList", or with more than
  // kMostElements below the root. A failure keeps the list and the index.
  HRESULT Load() override;
  // Writes the file: the document with the list in place of its preset
  // list's children.
  // E_FAIL when the document has no root or no "presetList"; S_FALSE,
  // writing nothing, for a kept file whose presets did not change; the
  // copy's or the XML save's failure otherwise.
  HRESULT Save() override;
  // An empty document (declaration, root, empty "presetList"); the list is
  // not touched.
  void ResetDocument() override;

  void SetFilePath(std::wstring path) { path_ = std::move(path); }
  const std::wstring& GetFilePath() const { return path_; }

  MaskPresetList& Presets() { return presets_; }
  const MaskPresetList& Presets() const { return presets_; }
  INT GetSelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(INT index) { selectedIndex_ = index; }
  // The index of the preset object in the list, or -1.
  INT IndexOf(const MASK_PREST* preset) const;

 private:
  [[nodiscard]] HRESULT Refuse(HRESULT result);
  bool PresetsChanged() const;
  void RememberSavedPresets();

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  std::wstring path_;
  XmlDocumentHolder document_;
  MaskPresetList presets_;
  INT selectedIndex_ = -1;
  // What the file held when it was read or last written, by value.
  std::vector<MASK_PREST> saved_;
  // The file is there but was not taken: it is kept until presets change.
  bool keepFile_ = false;
};
