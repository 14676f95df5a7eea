#pragma once
// Changing the label or favourite words of clips and writing them to the
// clip cache of each store the clips came from. Every clip is checked
// before anything changes; a store whose cache refuses gets its clips'
// words back, and the refusal is logged.

#include "YolClipInfo.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "common/log/JovLog.h"

enum class ClipWord { Label, Special };

struct WordChange {
  ClipWord word;
  DWORD mask;
  // Set or clear the mask; clearAll empties the word (the mask is then all bits).
  bool set;
  bool clearAll = false;
};

// Whether every clip offers its additional information.
bool ClipsHaveWords(const ClipList& clips);
// Whether every clip's word has every bit of the mask.
bool AllHaveBits(const ClipList& clips, ClipWord word, DWORD mask);
// False, changing nothing, when a clip lacks its additional information.
[[nodiscard]] bool ApplyWordChange(const ClipList& clips, const WordChange& change, const CJovLog& log);
