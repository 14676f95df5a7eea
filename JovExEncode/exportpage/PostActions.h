#pragma once
// What the export may do once its files are written, as the page offers it:
// nothing, open the folder, or register the files with the content
// installer when the export came from a content that can take them.

#include <functional>
#include <string>
#include <vector>

#include "JovExEncode/postaction/ExportPostAction.h"
#include "common/log/JovLog.h"
#include "platform/win/Types.h"

struct PostActionRecord {
  std::wstring text;
  INT id = ExportPostAction_DoNothing;
  // Asked at each refresh; none means always offered.
  std::function<bool()> available;
};

// The records in id order; registration only with the installer's
// arguments, and then only while registrationAvailable says so.
std::vector<PostActionRecord> BuildPostActions(bool hasInstallerArguments, std::function<bool()> registrationAvailable,
                                               const CJovLog& log);

// Registration needs the content and the installer's arguments, the
// installer itself and a preset that writes a transport stream.
bool CanRegisterToSorvand(bool hasContentParser, bool hasInstallerArguments, bool installerFound, INT containerCode);

struct PostActionChoice {
  std::vector<const PostActionRecord*> items;
  size_t selected = 0;
  bool enabled = true;
};

// The offered records with id selected (else the first); a fixed
// destination or the smart renderer leaves only the first, selected and
// not changeable.
PostActionChoice RefreshPostActions(const std::vector<PostActionRecord>& records, INT id, bool fixedDestination,
                                    bool smartRenderer);
