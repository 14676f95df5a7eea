#pragma once
// The presets of a "presetList" element of "MaskPreset.xml" read and
// printed, and the empty document a new file starts from. The file is
// outside input: numbers that are not numbers read as 0, tracks outside 0 to
// 3 are dropped, missing lists read as empty.

#include <tinyxml2.h>

#include <cstddef>
#include <memory>

#include "JovFilePlayer/services/maskpreset/MaskPreset.h"

// The declaration, the root with its namespace and version, and an empty
// preset list as the root's only child.
std::shared_ptr<tinyxml2::XMLDocument> NewMaskPresetDocument();

// Whether element and everything below it count more than most elements;
// it stops counting there, so a huge tree costs no more than most steps.
bool HasMoreElementsThan(const tinyxml2::XMLElement& element, std::size_t most);

// Every "preset" child in file order: its first "name", and the masks of
// every "track" of its first "trackList" whose "trackNo" is 0 to 3 (a track
// without "trackNo" is dropped). A mask's edges are its children named
// "left", "top", "right" and "bottom" in any case, the last of a name
// winning, 0 when missing.
MaskPresetList ReadMaskPresets(const tinyxml2::XMLElement& presetList);

// Prints a document with the presets, each with its name and all four
// tracks, in place of whatever the document's presetList element holds, as
// if its children had been replaced by them; the document stays as it is.
class MaskPresetPrinter final : public tinyxml2::XMLPrinter {
 public:
  // Both must outlive the printer.
  MaskPresetPrinter(const tinyxml2::XMLElement& presetList, const MaskPresetList& presets)
      : presetList_(presetList), presets_(presets) {}

  bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override;

 private:
  void PrintPreset(const MASK_PREST& preset);
  void PrintNumber(const char* name, int value);

  const tinyxml2::XMLElement& presetList_;
  const MaskPresetList& presets_;
};
