#pragma once
// The presets of a "presetList" element of "MaskPreset.xml" read and
// written, and the empty document a new file starts from. The file is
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

// Replaces every child of presetList by the presets, each with its name and
// all four tracks.
void WriteMaskPresets(tinyxml2::XMLElement& presetList, const MaskPresetList& presets);
