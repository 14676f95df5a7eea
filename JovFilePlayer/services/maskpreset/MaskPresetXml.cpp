/*
 * Translates between the preset XML and the preset objects. Reading is lenient: unknown elements
 * are passed over, missing or unreadable numbers become 0, and tracks outside the four are
 * dropped. Writing does not alter the document; the printer emits the presets where the old list's
 * children would have come. What PrintPreset writes must stay readable by ReadMaskPresets, so the
 * two change together.
 */
#include "JovFilePlayer/services/maskpreset/MaskPresetXml.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "JovFilePlayer/services/maskpreset/MaskPresetXmlNames.h"
#include "common/xml/XmlText.h"

using tinyxml2::XMLElement;

namespace {

// Folds only A to Z, independent of the locale. Both names must end together, so "Left" matches
// "left" but "lef" does not.
bool SameNameIgnoringCase(const char* name, const char* wanted) {
  for (; *name && *wanted; ++name, ++wanted) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*name) != lower(*wanted)) return false;
  }
  return *name == *wanted;
}

// The leading decimal number of text, as the files were always read: blanks
// before it are skipped, whatever follows it is ignored, and a text without
// one, or with one past 32 bits, gives none.
std::optional<LONG> LeadingDecimal(const char* text) {
  // GetText returns null for an element without text.
  if (!text) return std::nullopt;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  // from_chars takes a minus sign but no plus. The plus is skipped only before a digit, so "+12"
  // gives 12 while "+-5" gives none.
  if (*text == '+' && text[1] >= '0' && text[1] <= '9') ++text;
  std::int32_t value = 0;
  // "12px" gives 12, and "4294967296" is out of range and gives none.
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
  if (error != std::errc()) return std::nullopt;
  return static_cast<LONG>(value);
}

LONG DecimalOrZero(const char* text) { return LeadingDecimal(text).value_or(0); }

// Edges may come in any order. One that is absent stays 0, and of a repeated one the last counts.
RECT ReadMask(const XMLElement& mask) {
  RECT rect{0, 0, 0, 0};
  for (const XMLElement* edge = mask.FirstChildElement(); edge; edge = edge->NextSiblingElement()) {
    const char* name = edge->Name();
    if (SameNameIgnoringCase(name, kMaskPresetLeft))
      rect.left = DecimalOrZero(edge->GetText());
    else if (SameNameIgnoringCase(name, kMaskPresetTop))
      rect.top = DecimalOrZero(edge->GetText());
    else if (SameNameIgnoringCase(name, kMaskPresetRight))
      rect.right = DecimalOrZero(edge->GetText());
    else if (SameNameIgnoringCase(name, kMaskPresetBottom))
      rect.bottom = DecimalOrZero(edge->GetText());
  }
  return rect;
}

void ReadTracks(const XMLElement& trackList, MASK_PREST& preset) {
  for (const XMLElement* track = trackList.FirstChildElement(kMaskPresetTrack); track;
       track = track->NextSiblingElement(kMaskPresetTrack)) {
    const XMLElement* number = track->FirstChildElement(kMaskPresetTrackNo);
    // A track without a number element is skipped, whereas one whose number is empty or unreadable
    // reads as 0 and lands in track 0.
    if (!number) continue;
    const LONG trackNo = DecimalOrZero(number->GetText());
    // Must precede the array access below, since the number comes straight from the file.
    if (trackNo < 0 || trackNo >= kMaskPresetTrackCount) continue;
    const XMLElement* maskList = track->FirstChildElement(kMaskPresetMaskList);
    if (!maskList) continue;
    // Masks are appended, so two track elements with the same number add up in file order.
    std::vector<RECT>& masks = preset.masks[static_cast<std::size_t>(trackNo)];
    for (const XMLElement* mask = maskList->FirstChildElement(kMaskPresetMask); mask;
         mask = mask->NextSiblingElement(kMaskPresetMask))
      masks.push_back(ReadMask(*mask));
  }
}

}  // namespace

// The document owns the elements it creates, so they live as long as the returned pointer is held.
// The empty presetList lets Save() work without a file ever having been loaded.
std::shared_ptr<tinyxml2::XMLDocument> NewMaskPresetDocument() {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  XMLElement* root = document->NewElement(kMaskPresetRoot);
  root->SetAttribute("xmlns:sov5client", kMaskPresetNamespace);
  root->SetAttribute("version", kMaskPresetVersion);
  document->InsertEndChild(root);
  root->InsertNewChildElement(kMaskPresetListElement);
  return document;
}

// Walks depth first without recursion, so deep nesting uses no extra stack, and stops as soon as
// the limit is passed. The count includes top itself: with most at 3, top and two children pass,
// and a third child returns true.
bool HasMoreElementsThan(const XMLElement& top, std::size_t most) {
  std::size_t count = 0;
  const XMLElement* element = &top;
  while (element) {
    if (++count > most) return true;
    if (const XMLElement* child = element->FirstChildElement()) {
      element = child;
      continue;
    }
    while (element != &top && !element->NextSiblingElement()) element = element->Parent()->ToElement();
    // The climb ends at top, so top's own siblings are never visited. For top with children a and
    // c, where a holds b, the order is top, a, b, c; climbing from c reaches top and ends the
    // walk.
    element = element == &top ? nullptr : element->NextSiblingElement();
  }
  return false;
}

MaskPresetList ReadMaskPresets(const XMLElement& presetList) {
  MaskPresetList presets;
  for (const XMLElement* element = presetList.FirstChildElement(kMaskPresetElement); element;
       element = element->NextSiblingElement(kMaskPresetElement)) {
    // A preset is kept even without a name or tracks, so list positions match the preset elements
    // in the file.
    auto preset = std::make_shared<MASK_PREST>();
    if (const XMLElement* name = element->FirstChildElement(kMaskPresetName))
      preset->name = Utf8ToWide(name->GetText());
    if (const XMLElement* trackList = element->FirstChildElement(kMaskPresetTrackList)) ReadTracks(*trackList, *preset);
    presets.push_back(std::move(preset));
  }
  return presets;
}

bool MaskPresetPrinter::VisitEnter(const XMLElement& element, const tinyxml2::XMLAttribute* attribute) {
  // Comes first because it opens the tag that the presets are nested in.
  XMLPrinter::VisitEnter(element, attribute);
  // Recognised by address, not by name, so a presetList elsewhere in the document is printed
  // unchanged.
  if (&element != &presetList_) return true;
  for (const MASK_PRESET_PTR& preset : presets_) PrintPreset(*preset);
  // The element's own children are passed over; VisitExit closes it.
  return false;
}

// CloseElement closes the innermost open element, so each OpenElement needs its own close in
// reverse order.
void MaskPresetPrinter::PrintPreset(const MASK_PREST& preset) {
  OpenElement(kMaskPresetElement);
  OpenElement(kMaskPresetName);
  // PushText escapes characters such as & and <, so a name may contain them.
  PushText(WideToUtf8(preset.name.c_str()).c_str());
  CloseElement();
  OpenElement(kMaskPresetTrackList);
  // All four tracks are written, even those without masks.
  for (int trackNo = 0; trackNo < kMaskPresetTrackCount; ++trackNo) {
    OpenElement(kMaskPresetTrack);
    PrintNumber(kMaskPresetTrackNo, trackNo);
    OpenElement(kMaskPresetMaskList);
    for (const RECT& rect : preset.masks[static_cast<std::size_t>(trackNo)]) {
      OpenElement(kMaskPresetMask);
      // Edges go out as stored: a rectangle with left 300 and right 100 is read back the same way
      // round.
      PrintNumber(kMaskPresetLeft, static_cast<int>(rect.left));
      PrintNumber(kMaskPresetTop, static_cast<int>(rect.top));
      PrintNumber(kMaskPresetRight, static_cast<int>(rect.right));
      PrintNumber(kMaskPresetBottom, static_cast<int>(rect.bottom));
      CloseElement();
    }
    CloseElement();
    CloseElement();
  }
  CloseElement();
  CloseElement();
}

// Writes plain decimal text, with a minus sign where needed, which LeadingDecimal reads back to
// the same value.
void MaskPresetPrinter::PrintNumber(const char* name, int value) {
  OpenElement(name);
  PushText(value);
  CloseElement();
}
