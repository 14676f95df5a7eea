/*
 * Parses a typed search text into a condition and picks the clips that meet it. A condition is a
 * list of groups that must all be met, and a group is met by any one of its words. The words are
 * case-folded once, then each clip's fields are offered in turn to a list of the groups still
 * unmet; the clip matches as soon as that list is empty, so different groups may be met by
 * different fields. The list filter splits the clips into runs that worker threads may handle at
 * once, sharing only the prepared groups, and joins the results in the original order.
 */
#include "YolFileBrowser/contentwnd/FreeWordFilter.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>

#include "YolClipAdditionalInfo.h"
#include "YolClipDicomInfo.h"
#include "YolClipMedicalInfo.h"
#include "YolFileBrowser/viewrules/ParallelRuns.h"
#include "common/clips/ClipSearchTexts.h"
#include "platform/text/Format.h"

namespace {

// Blanks, among them the ideographic space U+3000, part words and vanish, while the bar parts
// words and stays as a token of its own.
constexpr std::wstring_view kBlanks = L" \u3000\t";
constexpr std::wstring_view kOrMark = L"|";

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// ASCII is folded without a call into Qt. Other characters use Qt's one-to-one folding, so a
// folded text keeps its length; the price is that "ß" does not match "ss".
wchar_t FoldCase(wchar_t c) {
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
  return static_cast<wchar_t>(QChar::toCaseFolded(static_cast<char32_t>(c)));
}

std::wstring FoldCase(std::wstring_view text) {
  std::wstring folded(text);
  for (wchar_t& c : folded) c = FoldCase(c);
  return folded;
}

// Compares without a folded copy of the field: most fields match no word.
bool EqualsFolded(std::wstring_view text, std::wstring_view folded) {
  // Folding never changes the length, so texts of different sizes cannot be equal. The second
  // argument must already be folded.
  if (text.size() != folded.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (FoldCase(text[i]) != folded[i]) return false;
  return true;
}

bool ContainsFolded(std::wstring_view text, std::wstring_view folded) {
  // The loop below reads folded[0], so an empty word has to be settled here.
  if (folded.empty()) return true;
  // Also protects the subtraction below, which would wrap around for a word longer than the text.
  if (text.size() < folded.size()) return false;
  const std::size_t last = text.size() - folded.size();
  // Tries each start where the word still fits. For "Knee" and "ee", last is 2: starts 0 and 1
  // fail on the first character, and start 2 matches both.
  for (std::size_t i = 0; i <= last; ++i) {
    if (FoldCase(text[i]) != folded[0]) continue;
    std::size_t j = 1;
    while (j < folded.size() && FoldCase(text[i + j]) == folded[j]) ++j;
    if (j == folded.size()) return true;
  }
  return false;
}

// The condition with its words folded once, so that each field is folded
// once and compared as it stands.
struct PreparedWord {
  std::wstring folded;
  // An exact word must equal the whole field; any other word need only occur somewhere in it.
  bool exact;
};
using PreparedGroup = std::vector<PreparedWord>;

// Keeps the shape of the condition, group for group and word for word. The group pointers are
// followed unchecked, so none may be null.
std::vector<PreparedGroup> Prepare(const KeywordCondition& condition) {
  std::vector<PreparedGroup> groups;
  groups.reserve(condition.size());
  for (const auto& group : condition) {
    PreparedGroup& prepared = groups.emplace_back();
    for (const FREEWORD_PARAM& word : *group) prepared.push_back({FoldCase(word.word), word.exact != 0});
  }
  return groups;
}

// The groups of one clip still waiting for a field that matches them, kept
// in the caller's list, which a worker reuses from clip to clip.
class PendingGroups {
 public:
  // The list still holds the previous clip's leftovers and is therefore cleared first. It stores
  // pointers into groups, which must stay unchanged while the clip is matched, and one list can
  // serve only one PendingGroups at a time.
  PendingGroups(const std::vector<PreparedGroup>& groups, std::vector<const PreparedGroup*>& pending)
      : pending_(pending) {
    pending_.clear();
    for (const PreparedGroup& group : groups) pending_.push_back(&group);
  }

  // Removes every group that the text satisfies; true when none is left.
  bool MatchText(std::wstring_view text) {
    // An empty field can meet no group, so the answer is just whether everything was met before.
    if (text.empty() || pending_.empty()) return pending_.empty();
    // A met group leaves the list for good. With "knee" in the title and "2024" in the record
    // date, each field removes one group and the clip matches; groups already met cost later
    // fields nothing.
    std::erase_if(pending_, [text](const PreparedGroup* group) {
      for (const PreparedWord& word : *group)
        if (word.exact ? EqualsFolded(text, word.folded) : ContainsFolded(text, word.folded)) return true;
      return false;
    });
    return pending_.empty();
  }
  // A null field, as a getter may hand out, is treated as an empty one.
  bool MatchText(const wchar_t* text) { return MatchText(text ? std::wstring_view(text) : std::wstring_view()); }
  bool Done() const { return pending_.empty(); }

 private:
  std::vector<const PreparedGroup*>& pending_;
};

// "%04d/%02d/%02d %02d:%02d:%02d", written by hand into text: it is made
// for every clip that no earlier field settled. Wider values (never those
// of a valid date) are formatted into spare.
std::wstring_view DateTimeText(const SYSTEMTIME& date, std::array<wchar_t, 19>& text, std::wstring& spare) {
  // The returned view points into text or spare, so both must outlive its use. The test keeps each
  // value within its digits, as the fields are 16 bits wide and could hold up to 65535.
  if (date.wYear > 9999 || date.wMonth > 99 || date.wDay > 99 || date.wHour > 99 || date.wMinute > 99 ||
      date.wSecond > 99) {
    spare =
        platform::FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", static_cast<int>(date.wYear),
                             static_cast<int>(date.wMonth), static_cast<int>(date.wDay), static_cast<int>(date.wHour),
                             static_cast<int>(date.wMinute), static_cast<int>(date.wSecond));
    return spare;
  }
  constexpr std::wstring_view kPattern = L"0000/00/00 00:00:00";
  std::copy(kPattern.begin(), kPattern.end(), text.begin());
  // Writes the digits backwards from position end, padding with zeros: put(3, 987, 4) fills
  // positions 3 to 0 with 7, 8, 9 and 0, giving "0987". The separators of the pattern are stepped
  // over by the chosen end positions.
  const auto put = [&text](std::size_t end, unsigned value, std::size_t digits) {
    for (std::size_t i = 0; i < digits; ++i, value /= 10) text[end - i] = static_cast<wchar_t>(L'0' + value % 10);
  };
  put(3, date.wYear, 4);
  put(6, date.wMonth, 2);
  put(9, date.wDay, 2);
  put(12, date.wHour, 2);
  put(15, date.wMinute, 2);
  put(18, date.wSecond, 2);
  return std::wstring_view(text.data(), text.size());
}

// The texts the object hands out in one call, matched: nullopt when it
// offers no such call (the caller reads its fields one by one), else
// whether they satisfied the last pending group.
std::optional<bool> MatchSearchTexts(IUnknown& object, PendingGroups& pending) {
  platform::ComPtr<IClipSearchTexts> texts;
  if (FAILED(object.QueryInterface(IID_IClipSearchTexts, reinterpret_cast<void**>(texts.ReleaseAndGetAddressOf()))) ||
      !texts)
    return std::nullopt;
  bool matched = false;
  // The visitor's result tells the object whether all groups are met. If the visit fails, groups
  // removed so far stay removed and the caller goes on to the single fields with the rest.
  if (FAILED(texts->VisitSearchTexts([&](std::wstring_view text) { return pending.MatchText(text); }, &matched)))
    return std::nullopt;
  return matched;
}

// Returns true once no group is left. A clip without this interface leaves the groups as they
// were, and the caller moves on to the next source.
bool MatchMedicalInfo(IYolClipInfo& clip, PendingGroups& pending, const KeywordSexTexts& sexTexts) {
  platform::ComPtr<IYolClipMedicalInfo> medical;
  if (FAILED(
          clip.QueryInterface(IID_IYolClipMedicalInfo, reinterpret_cast<void**>(medical.ReleaseAndGetAddressOf()))) ||
      !medical)
    return pending.Done();
  using Getter = LPCWSTR (IYolClipMedicalInfo::*)();
  static constexpr Getter kFields[] = {
      &IYolClipMedicalInfo::GetPatientName,
      &IYolClipMedicalInfo::GetPatientNameKana,
      &IYolClipMedicalInfo::GetPatientID,
      &IYolClipMedicalInfo::GetDepartment,
      &IYolClipMedicalInfo::GetOrderID,
      &IYolClipMedicalInfo::GetDiseaseName,
      &IYolClipMedicalInfo::GetSurgicalItem,
      &IYolClipMedicalInfo::GetSurgicalSite,
      &IYolClipMedicalInfo::GetOperativeProcedure,
      &IYolClipMedicalInfo::GetOperatingSurgeon1,
      &IYolClipMedicalInfo::GetOperatingSurgeon2,
      &IYolClipMedicalInfo::GetOperatingSurgeon3,
      &IYolClipMedicalInfo::GetOperatingSurgeon4,
      &IYolClipMedicalInfo::GetOperatingSurgeon5,
      &IYolClipMedicalInfo::GetAnesthesiologist1,
      &IYolClipMedicalInfo::GetAnesthesiologist2,
      &IYolClipMedicalInfo::GetAnesthesiologist3,
      &IYolClipMedicalInfo::GetAnesthesiologist4,
      &IYolClipMedicalInfo::GetAnesthesiologist5,
      &IYolClipMedicalInfo::GetOperationRoom,
      &IYolClipMedicalInfo::GetRemark1,
      &IYolClipMedicalInfo::GetRemark2,
      &IYolClipMedicalInfo::GetRemark3,
      &IYolClipMedicalInfo::GetRemark4,
      &IYolClipMedicalInfo::GetRemark5,
  };
  // The bulk call replaces only the getters in the table; the date of birth and the sex are tested
  // after either way.
  if (const std::optional<bool> matched = MatchSearchTexts(*medical.Get(), pending)) {
    if (*matched) return true;
  } else {
    for (Getter field : kFields)
      if (pending.MatchText((medical.Get()->*field)())) return true;
  }
  // Formatted with leading zeros, for instance "1970/01/05", so a typed "1970/01" finds it as part
  // of the text.
  SYSTEMTIME birth{};
  if (SUCCEEDED(medical->GetDateOfBirth(&birth)) &&
      pending.MatchText(platform::FormatWide(L"%04d/%02d/%02d", static_cast<int>(birth.wYear),
                                             static_cast<int>(birth.wMonth), static_cast<int>(birth.wDay))))
    return true;
  // The number is matched through the words the caller supplies for it. Other values have no text
  // and meet no group.
  switch (medical->GetSex()) {
    case 1:
      return pending.MatchText(sexTexts.male);
    case 2:
      return pending.MatchText(sexTexts.female);
    case 3:
      return pending.MatchText(sexTexts.other);
    default:
      return pending.Done();
  }
}

bool MatchDicomInfo(IYolClipInfo& clip, PendingGroups& pending) {
  platform::ComPtr<IYolClipDicomInfo> dicom;
  if (FAILED(clip.QueryInterface(IID_IYolClipDicomInfo, reinterpret_cast<void**>(dicom.ReleaseAndGetAddressOf()))) ||
      !dicom)
    return pending.Done();
  using StepGetter = LPCWSTR (IYolClipDicomScheduledProcedureStepSequence::*)();
  static constexpr StepGetter kStepFields[] = {
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledStationAETitle,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartDate,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartTime,
      &IYolClipDicomScheduledProcedureStepSequence::GetModality,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledPerformingPhysicianName,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledProcedureStepDescription,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledStationName,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledProcedureStepLocation,
      &IYolClipDicomScheduledProcedureStepSequence::GetScheduledProcedureStepID,
  };
  const LONG steps = dicom->GetScheduledProcedureStepSequenceCount();
  for (LONG i = 0; i < steps; ++i) {
    platform::ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    // A step that cannot be read is passed over, and the remaining ones still count.
    if (FAILED(dicom->GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf())) || !step) continue;
    for (StepGetter field : kStepFields)
      if (pending.MatchText((step.Get()->*field)())) return true;
  }
  using Getter = LPCWSTR (IYolClipDicomInfo::*)();
  static constexpr Getter kFields[] = {
      &IYolClipDicomInfo::GetRequestedProcedureID,
      &IYolClipDicomInfo::GetRequestedProcedureDescription,
      &IYolClipDicomInfo::GetStudyInstanceUID,
      &IYolClipDicomInfo::GetAccessionNumber,
      &IYolClipDicomInfo::GetRequestingPhysician,
      &IYolClipDicomInfo::GetReferringPhysicianName,
      &IYolClipDicomInfo::GetPatientName,
      &IYolClipDicomInfo::GetPatientID,
      &IYolClipDicomInfo::GetPatientBirthDate,
      &IYolClipDicomInfo::GetPatientSex,
      &IYolClipDicomInfo::GetPatientWeight,
      &IYolClipDicomInfo::GetPatientState,
      &IYolClipDicomInfo::GetPregnancyStatus,
      &IYolClipDicomInfo::GetMedicalAlerts,
      &IYolClipDicomInfo::GetAllergies,
      &IYolClipDicomInfo::GetSpecialNeeds,
  };
  // These values are matched as the record stores them, dates included, without the formatting
  // used for the medical date of birth.
  for (Getter field : kFields)
    if (pending.MatchText((dicom.Get()->*field)())) return true;
  return false;
}

// The iid must be that of Interface: the pointer is reinterpreted, so the compiler cannot notice a
// mismatch. Failure gives null.
template <typename Interface>
platform::ComPtr<Interface> Query(IUnknown& object, const GUID& iid) {
  platform::ComPtr<Interface> result;
  if (FAILED(object.QueryInterface(iid, reinterpret_cast<void**>(result.ReleaseAndGetAddressOf())))) return nullptr;
  return result;
}

// The title, the first movie file and the tags: from the record's buffer of
// them where it keeps one, else through its getters.
bool MatchRecordTexts(IYolClipInfo& clip, PendingGroups& pending) {
  // A plain false is final here too: the texts have been tested already, so reading the getters
  // would only repeat the work.
  if (const std::optional<bool> matched = MatchSearchTexts(clip, pending)) return *matched;
  if (pending.MatchText(clip.GetTitle())) return true;
  // The count is checked before the first path is asked for; further movie files are not searched.
  if (clip.GetMovieFileCount() != 0 && pending.MatchText(clip.GetMovieFilePath(0))) return true;
  if (auto tags = Query<IYolClipTagTextInfo>(clip, IID_IYolClipTagTextInfo)) {
    const ULONG count = tags->GetTagCount();
    for (ULONG i = 0; i < count; ++i)
      if (pending.MatchText(tags->GetTagText(i))) return true;
  }
  return false;
}

// The comment and the chapter comments' search text.
bool MatchAdditionalInfo(IYolClipInfo& clip, PendingGroups& pending) {
  const auto additional = Query<IYolClipAdditionalInfo>(clip, IID_IYolClipAdditionalInfo);
  if (!additional) return false;
  if (const std::optional<bool> matched = MatchSearchTexts(*additional.Get(), pending)) return *matched;
  // Copied at once: the pointer a getter hands out lives only until the
  // field is next set. The copy reuses the worker's buffer.
  thread_local std::wstring copy;
  const LPCWSTR comment = additional->GetComment();
  if (comment && pending.MatchText(copy.assign(comment))) return true;
  // The chapter comments are the additional information's own: the clip
  // record does not answer for them.
  if (auto chapters = Query<IYolClipChapterCommentForSearch>(*additional.Get(), IID_IYolClipChapterCommentForSearch)) {
    const LPCWSTR text = chapters->GetSearchText();
    if (text && pending.MatchText(copy.assign(text))) return true;
  }
  return false;
}

bool MatchPrepared(IYolClipInfo& clip, const std::vector<PreparedGroup>& groups, const KeywordFieldOptions& options,
                   std::vector<const PreparedGroup*>& pendingList) {
  // One pending list runs through all the sources, so groups met by the title need not be met
  // again by the date or the comment. The first source to empty it ends the search, and an empty
  // condition matches at once.
  PendingGroups pending(groups, pendingList);
  if (pending.Done() || MatchRecordTexts(clip, pending)) return true;
  SYSTEMTIME recorded{};
  // Both buffers are declared outside the condition because the view made from them is still read
  // during the match.
  std::array<wchar_t, 19> dateText;
  std::wstring spare;
  if (SUCCEEDED(clip.GetRecordDate(&recorded)) && pending.MatchText(DateTimeText(recorded, dateText, spare)))
    return true;
  return MatchAdditionalInfo(clip, pending) ||
         (options.patientFields &&
          (MatchMedicalInfo(clip, pending, options.sexTexts) || MatchDicomInfo(clip, pending)));
}

// The matches of the clips from first to last, in list order. Each worker
// takes its own references: the records' counts are then written on the
// thread whose cache already holds them from the match.
ClipList FilterRange(const ClipList& clips, std::size_t first, std::size_t last,
                     const std::vector<PreparedGroup>& groups, const KeywordFieldOptions& options) {
  // One list serves the whole range, which saves an allocation per clip. Empty entries in clips
  // never match.
  std::vector<const PreparedGroup*> pending;
  ClipList matches;
  for (std::size_t i = first; i < last; ++i)
    if (clips[i] && MatchPrepared(*clips[i], groups, options, pending)) matches.push_back(clips[i]);
  return matches;
}

}  // namespace

// Splits at any character of either set. The input "a b|c" with a space as separator and "|" as
// kept gives "a", "b", "|", "c". Tokens are appended; what the caller's vector already holds
// stays.
void TokenizeString(std::wstring_view input, std::wstring_view separators, std::wstring_view kept,
                    std::vector<std::wstring>& tokens) {
  std::wstring delimiters(separators);
  delimiters.append(kept);
  // Runs over the gap between two words and turns each kept character in it into a token, so
  // "a||b" yields two bars.
  const auto appendKept = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (kept.find(input[i]) != std::wstring_view::npos) tokens.emplace_back(1, input[i]);
  };
  std::size_t previousEnd = 0;
  std::size_t start = input.find_first_not_of(delimiters);
  while (start != std::wstring_view::npos) {
    const std::size_t end = input.find_first_of(delimiters, start);
    appendKept(previousEnd, start);
    tokens.emplace_back(input.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
    if (end == std::wstring_view::npos) return;
    previousEnd = end;
    start = input.find_first_not_of(delimiters, end);
  }
  // Reached when the input ends in delimiters or has no word at all; "a|" still yields its bar
  // here.
  appendKept(previousEnd, input.size());
}

// The bar binds tighter than the blank: "knee left|right" becomes the groups {knee} and {left,
// right}, meaning knee and either of the others. Quotes are judged token by token, after the
// split.
KeywordCondition ParseFreeWord(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  TokenizeString(text, kBlanks, kOrMark, tokens);
  std::vector<std::shared_ptr<KeywordGroup>> groups;
  bool orMark = false;
  for (const std::wstring& token : tokens) {
    FREEWORD_PARAM word{token, 0};
    // The length test keeps a lone quote, which is both front and back, an ordinary word. The two
    // quote characters need not be the same kind, and an empty pair leaves an empty word that is
    // dropped below.
    if (token.size() > 1 && IsQuote(token.front()) && IsQuote(token.back())) {
      word.word = token.substr(1, token.size() - 2);
      word.exact = 1;
    }
    if (word.word.empty()) continue;
    // The bar is an operator only when a group stands before it; as the first token it is searched
    // for like any word. Repeated bars act as one, and a trailing bar has no effect.
    if (!groups.empty() && token == kOrMark) {
      orMark = true;
      continue;
    }
    if (orMark)
      groups.back()->push_back(std::move(word));
    else
      groups.push_back(std::make_shared<KeywordGroup>(KeywordGroup{std::move(word)}));
    orMark = false;
  }
  return KeywordCondition(groups.begin(), groups.end());
}

// Prepares the condition anew on each call, so the list filter below goes to MatchPrepared
// directly. The prepared groups last until the return expression ends, and the pointers left in
// pending are not used after that.
bool MatchClip(IYolClipInfo& clip, const KeywordCondition& condition, const KeywordFieldOptions& options) {
  std::vector<const PreparedGroup*> pending;
  return MatchPrepared(clip, Prepare(condition), options, pending);
}

ClipList FilterClipsByKeywords(const ClipList& clips, const KeywordCondition& condition,
                               const KeywordFieldOptions& options, std::size_t singleThreadLimit) {
  // No condition means no filtering: the list comes back whole, including empty entries that a
  // real condition would drop.
  if (condition.empty()) return clips;
  // Prepared once and only read afterwards, so the runs can share it without a lock.
  const std::vector<PreparedGroup> groups = Prepare(condition);
  // Each run's matches by the run's first position, joined in list order.
  std::vector<std::pair<std::size_t, ClipList>> runs;
  std::mutex runsLock;
  // Matching happens outside the lock, which covers only the append. The code after this call
  // reads runs unlocked and so needs all runs to be finished when it returns.
  ForEachRun(clips.size(), singleThreadLimit, [&](std::size_t first, std::size_t last) {
    ClipList matches = FilterRange(clips, first, last, groups, options);
    const std::lock_guard hold(runsLock);
    runs.emplace_back(first, std::move(matches));
  });
  // Runs may finish in any order. If those starting at 500, 0 and 1000 finish in that sequence,
  // sorting by start puts them back as 0, 500, 1000. Only the start is compared, not the clip
  // lists.
  std::ranges::sort(runs, {}, &std::pair<std::size_t, ClipList>::first);
  std::size_t total = 0;
  for (const auto& run : runs) total += run.second.size();
  ClipList result;
  result.reserve(total);
  // Moving hands the references over without touching the clips' counts again; the total above
  // lets the result grow without reallocating.
  for (auto& run : runs) std::ranges::move(run.second, std::back_inserter(result));
  return result;
}
