/*
 * Walks the children of the preset element once, taking list position and speed as they come and
 * collecting the names. The name is chosen only after the walk, since the one for the interface
 * language may stand anywhere in the file. No failure is returned from here: a missing name or an
 * out-of-range speed is replaced by a default.
 */
#include "JovExEncode/presetfile/PresetCommon.h"

#include <algorithm>
#include <vector>

#include "JovExEncode/presetfile/PresetLanguage.h"
#include "JovExEncode/presetfile/PresetValues.h"
#include "platform/text/Utf.h"

namespace presetfile {
namespace {

constexpr INT kSlowestSpeedRate = 10;
constexpr INT kFastestSpeedRate = 10000;
constexpr INT kNormalSpeedRate = 100;

struct NamePair {
  std::wstring text;
  INT languageId;
};

std::wstring ChooseName(ITeskLogger& log, std::vector<NamePair> names) {
  if (names.empty()) {
    log.WarnLog(L"preset name not found");
    return L"Untitled Preset";
  }
  // Stable, so that names of the same language keep the file's order.
  std::stable_sort(names.begin(), names.end(),
                   [](const NamePair& a, const NamePair& b) { return a.languageId < b.languageId; });
  const INT uiLanguage = UiLanguageId();
  log.InfoLog(L"current UILang : %d", uiLanguage);
  const auto chosen =
      std::find_if(names.begin(), names.end(), [&](const NamePair& pair) { return pair.languageId == uiLanguage; });
  // With ids 1033, 0 and 1041 sorted to 0, 1033, 1041, an interface language of 1041 takes the
  // third name, while 1036 finds no match and falls back to the first, id 0.
  return chosen != names.end() ? chosen->text : names.front().text;
}

}  // namespace

PresetCommon ReadPresetCommon(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset) {
  PresetCommon common;
  std::vector<NamePair> names;
  for (const auto* child = encodePreset.FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (NameIs(*child, "displayPriority")) ReadNumber(*child, common.displayPriority);
    if (NameIs(*child, "speedRate")) {
      ReadNumber(*child, common.speedRate);
      // A speed outside the limits becomes 100, not the nearest limit: 5 and 20000 both give 100.
      if (common.speedRate < kSlowestSpeedRate || common.speedRate > kFastestSpeedRate)
        common.speedRate = kNormalSpeedRate;
    }
    if (NameIs(*child, "presetName")) {
      const char* lang = child->Attribute("lang");
      // A name without "lang" gets id 0 and so sorts ahead of positive ids. An element without
      // text gives an empty name, which still counts as a name found.
      NamePair pair{platform::Utf8ToWide(child->GetText() ? child->GetText() : ""), lang ? LocaleNameToId(lang) : 0};
      const std::wstring langText = platform::Utf8ToWide(lang ? lang : "");
      log.InfoLog(L"PresetName : %s, Lang : %s (%d)", pair.text.c_str(), langText.c_str(), pair.languageId);
      names.push_back(std::move(pair));
    }
  }
  common.name = ChooseName(log, std::move(names));
  log.InfoLog(L"selected PresetName : %s", common.name.c_str());
  return common;
}

}  // namespace presetfile
