/*
 * Turns a clip into the one text or number that a sort key compares, by way of a constant table
 * with one row per ClipSortKey. SortClipList picks the row through ClipSortRuleOf, and its reading
 * loop then calls the row's read function for clip after clip, writing into a value it reuses.
 * Most rows go through small helpers that ask the clip for a companion interface and fall back to
 * an empty text, 0 or kNoDate without it. The readers keep no state of their own, which they must
 * not gain, because long lists are read on several threads at once.
 */
#include "YolFileBrowser/viewrules/ClipSortRules.h"

#include <array>

#include "common/time/CivilDate.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;
using Medical = IYolClipMedicalInfo;

// Assigned into the caller's text, so that reading many clips reuses its storage.
void Assign(std::wstring& target, LPCWSTR text) {
  // A null text must clear the target: the value still holds the previous clip's text, which would
  // otherwise be sorted as this clip's.
  if (text)
    target.assign(text);
  else
    target.clear();
}

// The time comes by reference, so a caller may pass the getter's result and the structure it fills
// in one call: the fields are read only in here, after the getter has run. A failed getter and a
// time that cannot be converted both end as kNoDate.
std::int64_t TimeOf(HRESULT hr, const SYSTEMTIME& time) {
  if (FAILED(hr)) return kNoDate;
  return civil::MillisecondsSince1601(time).value_or(kNoDate);
}

std::int64_t RecordTime(IYolClipInfo& clip) {
  SYSTEMTIME time{};
  return TimeOf(clip.GetRecordDate(&time), time);
}

std::int64_t BirthTime(IYolClipInfo& clip) {
  // Both the DateOfBirth and the Age key use this value, so a clip without medical information has
  // kNoDate under either.
  const ComPtr<Medical> medical = QueryAs<Medical>(&clip);
  if (!medical) return kNoDate;
  SYSTEMTIME time{};
  return TimeOf(medical->GetDateOfBirth(&time), time);
}

// The number of movie files over all channels; without the channel
// interface, those of channel 0.
std::int64_t MovieFiles(IYolClipInfo& clip) {
  const ComPtr<IYolClipMultiChannelMovieInfo> channels = QueryAs<IYolClipMultiChannelMovieInfo>(&clip);
  // The cast to DWORD makes the widening to 64 bits unsigned, the same as for the total below, so
  // both ways give a number from 0 to 4294967295.
  if (!channels) return static_cast<DWORD>(clip.GetMovieFileCount());
  DWORD total = 0;
  for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
    LONG count = 0;
    // A channel whose count cannot be read adds nothing, and the others still count: 2, a failure
    // and 3 give 5.
    if (SUCCEEDED(channels->GetMovieCount(channel, &count))) total += static_cast<DWORD>(count);
  }
  return total;
}

std::int64_t Channels(IYolClipInfo& clip) {
  const ComPtr<IYolClipMultiChannelMovieInfo> channels = QueryAs<IYolClipMultiChannelMovieInfo>(&clip);
  // Without the channel interface a clip counts as one channel if it has movie files and as none
  // if it has not.
  if (!channels) return clip.GetMovieFileCount() != 0 ? 1 : 0;
  return channels->GetChannelCount();
}

void Thumbnail(IYolClipAdditionalInfo& info, std::wstring& text) {
  // Only a null single thumbnail falls back to the multiple one; an empty but non-null text is
  // kept as the value.
  LPCWSTR single = info.GetSingleThumbnail();
  Assign(text, single ? single : info.GetMultipleThumbnail());
}

void Tags(IYolClipInfo& clip, std::wstring& joined) {
  // Cleared before the interface is asked for, so that the early return leaves an empty text and
  // not the previous clip's tags.
  joined.clear();
  const ComPtr<IYolClipTagTextInfo> tags = QueryAs<IYolClipTagTextInfo>(&clip);
  if (!tags) return;
  for (ULONG i = 0; i < tags->GetTagCount(); ++i) {
    // The separator depends on the index alone, so a null tag still leaves its place: "a", null
    // and "c" give "a, , c".
    if (i > 0) joined += L", ";
    if (LPCWSTR text = tags->GetTagText(i)) joined += text;
  }
}

// A number read from the additional information, 0 without it.
template <DWORD (IYolClipAdditionalInfo::*Getter)()>
void AdditionalWord(IYolClipInfo& clip, ClipSortValue& value, DWORD mask) {
  // The getter is a template argument and not a parameter, so each use names its accessor at
  // compile time and the lambdas in the table need no capture, which their conversion to the plain
  // read pointer requires.
  const ComPtr<IYolClipAdditionalInfo> info = QueryAs<IYolClipAdditionalInfo>(&clip);
  // The mask applies only to a number that was read. Bits outside it are dropped, so clips that
  // differ in those alone tie and keep their list order.
  value.number = info ? ((*info).*Getter)() & mask : 0;
}

// A medical text, empty without the medical information.
template <LPCWSTR (Medical::*Getter)()>
void MedicalText(IYolClipInfo& clip, ClipSortValue& value) {
  // Each instantiation has exactly the signature of ClipSortRule::read, so the table can name it
  // directly without a lambda.
  const ComPtr<Medical> medical = QueryAs<Medical>(&clip);
  Assign(value.text, medical ? ((*medical).*Getter)() : nullptr);
}

template <void (*Read)(IYolClipAdditionalInfo&, std::wstring&)>
void AdditionalText(IYolClipInfo& clip, ClipSortValue& value) {
  // The interface is checked here once, so a Read function gets a reference and needs no check of
  // its own.
  const ComPtr<IYolClipAdditionalInfo> info = QueryAs<IYolClipAdditionalInfo>(&clip);
  if (info)
    Read(*info, value.text);
  else
    value.text.clear();
}

void Comment(IYolClipAdditionalInfo& info, std::wstring& text) { Assign(text, info.GetComment()); }

// In each row below the comparison comes first, then firstFalling, then the reader. A reader must
// fill the field its comparison uses: text for kText, number for kNumber.
constexpr auto kText = ClipSortComparison::Text;
constexpr auto kNumber = ClipSortComparison::Number;

// In the order of ClipSortKey.
const std::array<ClipSortRule, kClipSortKeyCount> kRules{{
    {kText, false,
     [](IYolClipInfo& c, ClipSortValue& v) {
       // This is the one row that sets tieText. The other text rows leave it alone and rely on it
       // being empty, so a value must not be carried over from this rule to another; OrderOf makes
       // a new one for each run.
       Assign(v.text, c.GetTitle());
       Assign(v.tieText, c.GetProjectPath());
     }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = RecordTime(c); }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = static_cast<DWORD>(c.GetDuration()); }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = c.GetChapterCount(); }},
    {kNumber, false,
     [](IYolClipInfo& c, ClipSortValue& v) {
       const ComPtr<IYolClipUserMovieChapterInfo> chapters = QueryAs<IYolClipUserMovieChapterInfo>(&c);
       // A clip without the user chapter interface sorts together with those that have 0 user
       // chapters.
       v.number = chapters ? chapters->GetCount() : 0;
     }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = MovieFiles(c); }},
    {kNumber, true,
     [](IYolClipInfo& c, ClipSortValue& v) { AdditionalWord<&IYolClipAdditionalInfo::GetLabel>(c, v, 0xFFFFFFFF); }},
    {kNumber, true,
     [](IYolClipInfo& c, ClipSortValue& v) {
       // Only the favourite bit is kept, so the key has two values, and with firstFalling set the
       // favourites lead in the first direction.
       AdditionalWord<&IYolClipAdditionalInfo::GetSpecialLabel>(c, v, kClipSpecialLabelFavourite);
     }},
    {kText, false,
     [](IYolClipInfo& c, ClipSortValue& v) { Assign(v.text, c.GetPresetCount() > 0 ? c.GetPresetName(0) : nullptr); }},
    {kText, false, AdditionalText<Thumbnail>},
    {kText, false, AdditionalText<Comment>},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = c.GetFileSize(); }},
    {kText, false, [](IYolClipInfo& c, ClipSortValue& v) { Assign(v.text, c.GetProjectPath()); }},
    {kNumber, false,
     [](IYolClipInfo& c, ClipSortValue& v) {
       const ComPtr<IYolClipAdditionalInfo> info = QueryAs<IYolClipAdditionalInfo>(&c);
       SYSTEMTIME time{};
       // Missing information must give kNoDate and not 0, since 0 is a real time, the start of
       // 1601. kNoDate is the smallest 64-bit number, so undated clips come first in the rising
       // order and last in the falling one.
       v.number = info ? TimeOf(info->GetRegisterDate(&time), time) : kNoDate;
     }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = c.GetClipType() & kClipType3D; }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = Channels(c); }},
    {kText, false, MedicalText<&Medical::GetPatientID>},
    {kText, false, MedicalText<&Medical::GetPatientNameKana>},
    {kText, false, MedicalText<&Medical::GetPatientName>},
    {kNumber, false,
     [](IYolClipInfo& c, ClipSortValue& v) {
       // Without medical information the number is 0, so such clips tie with those whose getter
       // returns 0.
       const ComPtr<Medical> medical = QueryAs<Medical>(&c);
       v.number = medical ? medical->GetSex() : 0;
     }},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = BirthTime(c); }},
    {kText, false, MedicalText<&Medical::GetDepartment>},
    {kText, false, MedicalText<&Medical::GetOrderID>},
    {kText, false, MedicalText<&Medical::GetDiseaseName>},
    {kText, false, MedicalText<&Medical::GetSurgicalItem>},
    {kText, false, MedicalText<&Medical::GetSurgicalSite>},
    {kText, false, MedicalText<&Medical::GetOperativeProcedure>},
    {kText, false, MedicalText<&Medical::GetOperatingSurgeon1>},
    {kText, false, MedicalText<&Medical::GetOperatingSurgeon2>},
    {kText, false, MedicalText<&Medical::GetOperatingSurgeon3>},
    {kText, false, MedicalText<&Medical::GetOperatingSurgeon4>},
    {kText, false, MedicalText<&Medical::GetOperatingSurgeon5>},
    {kText, false, MedicalText<&Medical::GetAnesthesiologist1>},
    {kText, false, MedicalText<&Medical::GetAnesthesiologist2>},
    {kText, false, MedicalText<&Medical::GetAnesthesiologist3>},
    {kText, false, MedicalText<&Medical::GetAnesthesiologist4>},
    {kText, false, MedicalText<&Medical::GetAnesthesiologist5>},
    {kText, false, MedicalText<&Medical::GetOperationRoom>},
    {kText, false, MedicalText<&Medical::GetRemark1>},
    {kText, false, MedicalText<&Medical::GetRemark2>},
    {kText, false, MedicalText<&Medical::GetRemark3>},
    {kText, false, MedicalText<&Medical::GetRemark4>},
    {kText, false, MedicalText<&Medical::GetRemark5>},
    {kNumber, false, [](IYolClipInfo& c, ClipSortValue& v) { v.number = static_cast<LONG>(c.GetClipType()); }},
    {kText, false, [](IYolClipInfo& c, ClipSortValue& v) { Tags(c, v.text); }},
    // The age rises as the date of birth falls.
    {kNumber, true, [](IYolClipInfo& c, ClipSortValue& v) { v.number = BirthTime(c); }},
}};

}  // namespace

// The key indexes the table unchecked, so it must lie in 0 to 45, and a new key needs its row at
// the same position. SortClipList refuses modes outside 0 to 91 before it halves them: mode 13
// gives key 6, ColorLabel, reversed, and as that row has firstFalling set, the sort is a rising
// one.
const ClipSortRule& ClipSortRuleOf(ClipSortKey key) { return kRules[static_cast<std::size_t>(key)]; }
