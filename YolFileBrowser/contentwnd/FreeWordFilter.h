#pragma once
// The keyword filter of the list bar's text: blanks between words mean
// that every word must be found (AND), "|" between words offers
// alternatives (OR), and a word in double quotation marks or apostrophes
// must equal a whole field. Each word may be found in a different text field
// of the same clip; letter case is ignored (full-width Latin too).
//
// Threads: the condition is only read while filtering, so any number of
// threads may share it. FilterClipsByKeywords runs two to four workers
// above 999 clips and returns only after all have ended.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "YolClipInfo.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"

struct FREEWORD_PARAM {
  std::wstring word;
  // 1 when the word was enclosed in quotation marks: it must equal a field.
  INT exact = 0;
};

// The alternatives of one AND term.
using KeywordGroup = std::vector<FREEWORD_PARAM>;
// The AND terms in the order of the text.
using KeywordCondition = std::vector<std::shared_ptr<const KeywordGroup>>;

// Appends the tokens of input to tokens. Every separator and kept character
// ends a token; a kept character is also a token of its own, in its place.
// No empty token is produced.
void TokenizeString(std::wstring_view input, std::wstring_view separators, std::wstring_view kept,
                    std::vector<std::wstring>& tokens);

KeywordCondition ParseFreeWord(const std::wstring& text);

// The texts of the sex values the medical fields are searched as.
struct KeywordSexTexts {
  std::wstring male;
  std::wstring female;
  std::wstring other;
};

struct KeywordFieldOptions {
  // Search the patient (medical and DICOM) fields as well.
  bool patientFields = true;
  KeywordSexTexts sexTexts;
};

// True when every group of the condition is matched by some field of the clip.
bool MatchClip(IYolClipInfo& clip, const KeywordCondition& condition, const KeywordFieldOptions& options);

// Above this many clips the work is split over two to four threads.
inline constexpr std::size_t kKeywordSingleThreadLimit = 999;

// The clips of list that match, in list order however many threads ran. An
// empty condition gives a copy of the list.
ClipList FilterClipsByKeywords(const ClipList& clips, const KeywordCondition& condition,
                               const KeywordFieldOptions& options,
                               std::size_t singleThreadLimit = kKeywordSingleThreadLimit);
