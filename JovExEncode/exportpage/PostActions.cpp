/*
 * Lists what can follow an export and picks what can be offered at the moment. BuildPostActions
 * makes the records once; RefreshPostActions filters them at each call and returns pointers into
 * that vector, which must outlive the choice.
 */
#include "JovExEncode/exportpage/PostActions.h"

#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RovaFileReader.h"

std::vector<PostActionRecord> BuildPostActions(bool hasInstallerArguments, std::function<bool()> registrationAvailable,
                                               const CJovLog& log) {
  std::vector<PostActionRecord> records;
  records.push_back({LoadExEncodeString(kExStringDoNothing), ExportPostAction_DoNothing, {}});
  records.push_back({LoadExEncodeString(kExStringOpenFileLocation), ExportPostAction_OpenFileLocation, {}});
  if (hasInstallerArguments)
    records.push_back({LoadExEncodeString(kExStringRegisterToSorvand), ExportPostAction_RegisterToSorvand,
                       std::move(registrationAvailable)});
  else
    log.Info(L"no content installer arg info. skip add 'RegisterToSorvand' to combobox");
  return records;
}

bool CanRegisterToSorvand(bool hasContentParser, bool hasInstallerArguments, bool installerFound, INT containerCode) {
  return hasContentParser && hasInstallerArguments && installerFound &&
         static_cast<UINT>(containerCode) == RovaContainer_MpegTs;
}

PostActionChoice RefreshPostActions(const std::vector<PostActionRecord>& records, INT id, bool fixedDestination,
                                    bool smartRenderer) {
  PostActionChoice choice;
  for (const PostActionRecord& record : records) {
    if (record.available && !record.available()) continue;
    // Taken before the push, so it is the position among the offered items. An id that is withheld
    // or unknown leaves 0, the first item.
    if (record.id == id) choice.selected = choice.items.size();
    choice.items.push_back(&record);
  }
  // The items stay in the list; only the selection is forced and the control locked.
  if (fixedDestination || smartRenderer) {
    choice.selected = 0;
    choice.enabled = false;
  }
  return choice;
}
