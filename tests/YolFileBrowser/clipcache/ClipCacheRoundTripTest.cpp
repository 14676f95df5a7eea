// Every field a clip record keeps in the clip cache loads back as it was
// saved: texts in several scripts and beyond the basic plane, empty texts,
// the longest texts and the extreme numbers, each field checked on its own,
// after a save and after saving the loaded clips again unchanged; and the
// in/out lists, emptied, untouched or filled.

#include <cwchar>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

using platform::ComPtr;

// Maps a null text to the empty one, so the comparisons here treat a getter that returns null and
// one that returns L"" as equal. The result is a copy that no longer depends on the record's
// storage.
std::wstring Text(LPCWSTR text) { return text ? text : L""; }

// The callers pass the getter's result and its output in one call, as in
// DateText(c->GetRecordDate(&d), d). That works in either order of argument evaluation because d
// is taken by reference and read only here, after the getter has run. By value, d could be copied
// while still zero.
std::wstring DateText(HRESULT got, const SYSTEMTIME& d) {
  if (FAILED(got)) return L"";
  // The widths must match the date texts of ValueOf character for character, since dates are
  // compared as text: day 5 has to read "05". Milliseconds and the day of the week are left out of
  // the comparison.
  return platform::FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", d.wYear, d.wMonth, d.wDay, d.wHour, d.wMinute,
                              d.wSecond);
}

// A date text as the fields' values give it; null for the empty text.
const SYSTEMTIME* ParseDate(const std::wstring& text, SYSTEMTIME& date) {
  // Null tells MakeClip to skip the setter, so the date stays unset. Such a field then reads back
  // as the empty text only if its getter fails, which is what DateText turns into L"".
  if (text.empty()) return nullptr;
  // The scan fills six members only. Clearing first keeps the day of the week and the milliseconds
  // at zero even though MakeClip reuses one variable for several dates.
  date = {};
  // %hu fits the 16-bit unsigned members of SYSTEMTIME; a wider conversion would write over the
  // neighbouring member.
  std::swscanf(text.c_str(), L"%hu/%hu/%hu %hu:%hu:%hu", &date.wYear, &date.wMonth, &date.wDay, &date.wHour,
               &date.wMinute, &date.wSecond);
  // The pointer is to the caller's own variable, so it holds good only until that variable is
  // parsed into again.
  return &date;
}

// What values a field takes: the range of its numbers and the length of its
// longest text.
enum class Kind { Text, InOutText, Long, Word, LongLong, Date, Channel, Validity };

// One value of a record as the test sees it: always a text, whatever its type in the record, so
// that one loop can compare them all. The name is also the key in Values and has to be unique, or
// two fields would share one expected value.
struct Field {
  std::string name;
  Kind kind;
  std::function<std::wstring(IYolClipInfo*)> read;
};

using Values = std::map<std::string, std::wstring>;

// The entries of each list the test fills.
constexpr int kListEntries = 2;

// Wraps a getter that returns a text pointer. Several getters go through an interface pointer that
// is released before Text copies the characters, so they rely on the clip, which the caller still
// holds, to keep the text alive.
template <typename Getter>
void AddText(std::vector<Field>& fields, std::string name, Kind kind, Getter get) {
  fields.push_back({std::move(name), kind, [get](IYolClipInfo* clip) { return Text(get(clip)); }});
}

// The getter's return type picks the to_wstring overload, and with it the sign. A DWORD of all
// ones reads "4294967295", as Pick<DWORD> writes it, whereas a getter returning LONG would give
// "-1" and never match.
template <typename Getter>
void AddNumber(std::vector<Field>& fields, std::string name, Kind kind, Getter get) {
  fields.push_back({std::move(name), kind, [get](IYolClipInfo* clip) { return std::to_wstring(get(clip)); }});
}

// Builds the key of a list entry, "movie path" and 1 giving "movie path 1". StoredFields and
// MakeClip both use it, so a list's wording must be the same in both places.
std::string Nth(const char* list, int index) { return std::string(list) + " " + std::to_string(index); }

// The movie files in channel order, each channel's in index order.
struct MovieFile {
  ULONG channel = 0;
  std::wstring path;
  LONG duration = 0;
};
// Flattens the channels into one list, so the position of a file depends on its channel: a file of
// channel 0 always comes before one of channel 3, whichever was added first. StoredFields counts
// on this order for its entries 0 and 1.
std::vector<MovieFile> MovieFiles(IYolClipInfo* clip) {
  std::vector<MovieFile> files;
  const auto channels = As<IYolClipMultiChannelMovieInfo>(clip);
  for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
    // Starts at 0 so that a failed count is reported once and the loop below is skipped.
    LONG count = 0;
    EXPECT_EQ(channels->GetMovieCount(channel, &count), S_OK);
    for (LONG i = 0; i < count; ++i) {
      MovieFile file{channel, L"", 0};
      LPCWSTR path = nullptr;
      EXPECT_EQ(channels->GetMoviePath(channel, static_cast<ULONG>(i), &path), S_OK);
      EXPECT_EQ(channels->GetMovieDuration(channel, static_cast<ULONG>(i), &file.duration), S_OK);
      file.path = Text(path);
      files.push_back(std::move(file));
    }
  }
  return files;
}

// The two texts are plain pointers as the record hands them out, not copies; the clip must outlive
// their use.
struct UserChapter {
  LPCWSTR still = nullptr;
  LONG channel = 0;
  LONG time = 0;
  LONGLONG time27MHz = 0;
  LPCWSTR comment = nullptr;
};
// Goes through the second version of the interface because the 27 MHz time is asked for there. A
// missing chapter fails the expectation and leaves the defaults, so the field comparison goes on.
UserChapter UserChapterOf(IYolClipInfo* clip, int index) {
  UserChapter chapter;
  ComPtr<IYolClipUserMovieChapterInfo2> chapters;
  As<IYolClipUserMovieChapterInfo>(clip).As(chapters);
  EXPECT_EQ(chapters->Get(static_cast<ULONG>(index), &chapter.still, &chapter.channel, &chapter.time,
                          &chapter.time27MHz, &chapter.comment),
            S_OK);
  return chapter;
}

// The texts are owned here, unlike those of UserChapter, because they are read into buffers that
// end with InOutOf.
struct InOut {
  LONG track = 0, in = 0, out = 0;
  LONGLONG in27MHz = 0, out27MHz = 0;
  std::wstring inStill, outStill, overlay;
};
// Reads only the first range of a preset. That is enough for the clips of MakeClip, which clears
// each preset and adds a single range; DescribeRanges is the one that walks whole lists.
InOut InOutOf(IYolClipInfo* clip, LONG preset) {
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  As<IYolClipUserMovieInOutInfo>(clip).As(presets);
  InOut range;
  // The buffers start zeroed, so a call that writes nothing yields empty texts. 2048 characters
  // leave room for the longest range text, 1023 characters and its terminator.
  std::vector<wchar_t> inStill(2048), outStill(2048), overlay(2048);
  // Each length is passed by address with its buffer, so each buffer has a variable of its own.
  ULONG a = 2048, b = 2048, c = 2048;
  EXPECT_EQ(presets->GetPresetInOut(preset, 0, &range.track, &range.in, &range.out, &range.in27MHz, &range.out27MHz,
                                    inStill.data(), &a, outStill.data(), &b, overlay.data(), &c),
            S_OK);
  range.inStill = inStill.data();
  range.outStill = outStill.data();
  range.overlay = overlay.data();
  return range;
}

// The result is null if there is no such step, and the step fields dereference it unchecked.
// LoadAndCompare therefore checks the number of steps before it reads any field.
ComPtr<IYolClipDicomScheduledProcedureStepSequence> StepOf(IYolClipInfo* clip, int index) {
  ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
  EXPECT_EQ(As<IYolClipDicomInfo>(clip)->GetScheduledProcedureStepSequence(index, step.ReleaseAndGetAddressOf()), S_OK);
  return step;
}

using M = IYolClipMedicalInfo;
using D = IYolClipDicomInfo;
using S = IYolClipDicomScheduledProcedureStepSequence;

// The names are joined with the prefix "medical " to form the keys, which keeps PatientID and
// PatientName apart from the DICOM fields of the same names.
constexpr std::pair<const char*, LPCWSTR (M::*)()> kMedicalTexts[] = {
    {"PatientID", &M::GetPatientID},
    {"PatientNameKana", &M::GetPatientNameKana},
    {"PatientName", &M::GetPatientName},
    {"Department", &M::GetDepartment},
    {"OrderID", &M::GetOrderID},
    {"DiseaseName", &M::GetDiseaseName},
    {"SurgicalItem", &M::GetSurgicalItem},
    {"SurgicalSite", &M::GetSurgicalSite},
    {"OperativeProcedure", &M::GetOperativeProcedure},
    {"OperatingSurgeon1", &M::GetOperatingSurgeon1},
    {"OperatingSurgeon2", &M::GetOperatingSurgeon2},
    {"OperatingSurgeon3", &M::GetOperatingSurgeon3},
    {"OperatingSurgeon4", &M::GetOperatingSurgeon4},
    {"OperatingSurgeon5", &M::GetOperatingSurgeon5},
    {"Anesthesiologist1", &M::GetAnesthesiologist1},
    {"Anesthesiologist2", &M::GetAnesthesiologist2},
    {"Anesthesiologist3", &M::GetAnesthesiologist3},
    {"Anesthesiologist4", &M::GetAnesthesiologist4},
    {"Anesthesiologist5", &M::GetAnesthesiologist5},
    {"OperationRoom", &M::GetOperationRoom},
    {"Remark1", &M::GetRemark1},
    {"Remark2", &M::GetRemark2},
    {"Remark3", &M::GetRemark3},
    {"Remark4", &M::GetRemark4},
    {"Remark5", &M::GetRemark5},
};
// Has to list the same names as kMedicalTexts. A name found only here makes the lookup in MakeClip
// throw; one found only there is never set and fails the comparison as soon as its value is not
// empty.
constexpr std::pair<const char*, HRESULT (M::*)(LPCWSTR)> kMedicalSetters[] = {
    {"PatientID", &M::SetPatientID},
    {"PatientNameKana", &M::SetPatientNameKana},
    {"PatientName", &M::SetPatientName},
    {"Department", &M::SetDepartment},
    {"OrderID", &M::SetOrderID},
    {"DiseaseName", &M::SetDiseaseName},
    {"SurgicalItem", &M::SetSurgicalItem},
    {"SurgicalSite", &M::SetSurgicalSite},
    {"OperativeProcedure", &M::SetOperativeProcedure},
    {"OperatingSurgeon1", &M::SetOperatingSurgeon1},
    {"OperatingSurgeon2", &M::SetOperatingSurgeon2},
    {"OperatingSurgeon3", &M::SetOperatingSurgeon3},
    {"OperatingSurgeon4", &M::SetOperatingSurgeon4},
    {"OperatingSurgeon5", &M::SetOperatingSurgeon5},
    {"Anesthesiologist1", &M::SetAnesthesiologist1},
    {"Anesthesiologist2", &M::SetAnesthesiologist2},
    {"Anesthesiologist3", &M::SetAnesthesiologist3},
    {"Anesthesiologist4", &M::SetAnesthesiologist4},
    {"Anesthesiologist5", &M::SetAnesthesiologist5},
    {"OperationRoom", &M::SetOperationRoom},
    {"Remark1", &M::SetRemark1},
    {"Remark2", &M::SetRemark2},
    {"Remark3", &M::SetRemark3},
    {"Remark4", &M::SetRemark4},
    {"Remark5", &M::SetRemark5},
};

// Holds getter and setter side by side, so reading and writing cannot drift apart as they could in
// two tables. It is a template because a member pointer's type includes its interface, and two
// interfaces share this layout.
template <typename Record>
struct TextMember {
  const char* name;
  LPCWSTR (Record::*get)();
  HRESULT (Record::*set)(LPCWSTR);
};

constexpr TextMember<D> kDicomTexts[] = {
    {"RequestedProcedureID", &D::GetRequestedProcedureID, &D::SetRequestedProcedureID},
    {"RequestedProcedureDescription", &D::GetRequestedProcedureDescription, &D::SetRequestedProcedureDescription},
    {"StudyInstanceUID", &D::GetStudyInstanceUID, &D::SetStudyInstanceUID},
    {"AccessionNumber", &D::GetAccessionNumber, &D::SetAccessionNumber},
    {"RequestingPhysician", &D::GetRequestingPhysician, &D::SetRequestingPhysician},
    {"ReferringPhysicianName", &D::GetReferringPhysicianName, &D::SetReferringPhysicianName},
    {"PatientName", &D::GetPatientName, &D::SetPatientName},
    {"PatientID", &D::GetPatientID, &D::SetPatientID},
    {"PatientBirthDate", &D::GetPatientBirthDate, &D::SetPatientBirthDate},
    {"PatientSex", &D::GetPatientSex, &D::SetPatientSex},
    {"PatientWeight", &D::GetPatientWeight, &D::SetPatientWeight},
    {"PatientState", &D::GetPatientState, &D::SetPatientState},
    {"PregnancyStatus", &D::GetPregnancyStatus, &D::SetPregnancyStatus},
    {"MedicalAlerts", &D::GetMedicalAlerts, &D::SetMedicalAlerts},
    {"Allergies", &D::GetAllergies, &D::SetAllergies},
    {"SpecialNeeds", &D::GetSpecialNeeds, &D::SetSpecialNeeds},
};

// Read and written once for each step, under keys such as "dicom step 1 Modality".
constexpr TextMember<S> kStepTexts[] = {
    {"ScheduledStationAETitle", &S::GetScheduledStationAETitle, &S::SetScheduledStationAETitle},
    {"ScheduledProcedureStepStartDate", &S::GetScheduledProcedureStepStartDate, &S::SetScheduledProcedureStepStartDate},
    {"ScheduledProcedureStepStartTime", &S::GetScheduledProcedureStepStartTime, &S::SetScheduledProcedureStepStartTime},
    {"Modality", &S::GetModality, &S::SetModality},
    {"ScheduledPerformingPhysicianName", &S::GetScheduledPerformingPhysicianName,
     &S::SetScheduledPerformingPhysicianName},
    {"ScheduledProcedureStepDescription", &S::GetScheduledProcedureStepDescription,
     &S::SetScheduledProcedureStepDescription},
    {"ScheduledStationName", &S::GetScheduledStationName, &S::SetScheduledStationName},
    {"ScheduledProcedureStepLocation", &S::GetScheduledProcedureStepLocation, &S::SetScheduledProcedureStepLocation},
    {"ScheduledProcedureStepID", &S::GetScheduledProcedureStepID, &S::SetScheduledProcedureStepID},
};

// Every stored field of a record, each read on its own.
std::vector<Field> StoredFields() {
  // The position of a field in this list is the index from which ValueOf derives its numbers.
  // Inserting a field shifts the values of those after it, which does no harm because the saved
  // and the expected values come from the same map.
  std::vector<Field> f;
  AddNumber(f, "check sum", Kind::Long, [](IYolClipInfo* c) { return c->GetCheckSum(); });
  AddText(f, "project path", Kind::Text, [](IYolClipInfo* c) { return c->GetProjectPath(); });
  AddText(f, "title", Kind::Text, [](IYolClipInfo* c) { return c->GetTitle(); });
  AddNumber(f, "duration", Kind::Long, [](IYolClipInfo* c) { return c->GetDuration(); });
  // Dates are pushed directly because the getter reports through a result code and an output,
  // which neither helper takes.
  f.push_back({"record date", Kind::Date, [](IYolClipInfo* c) {
                 SYSTEMTIME d{};
                 return DateText(c->GetRecordDate(&d), d);
               }});
  AddNumber(f, "clip caps", Kind::Word, [](IYolClipInfo* c) { return c->GetClipCaps(); });
  AddNumber(f, "clip type", Kind::Word, [](IYolClipInfo* c) { return c->GetClipType(); });
  AddNumber(f, "file size", Kind::LongLong, [](IYolClipInfo* c) { return c->GetFileSize(); });
  // Captured by copy into the getters below, which outlive this function inside the returned list.
  const auto extra = [](IYolClipInfo* c) { return As<IYolClipAdditionalInfo>(c); };
  AddNumber(f, "validity", Kind::Validity, [=](IYolClipInfo* c) { return extra(c)->GetClipValid(); });
  AddNumber(f, "label", Kind::Word, [=](IYolClipInfo* c) { return extra(c)->GetLabel(); });
  AddNumber(f, "special label", Kind::Word, [=](IYolClipInfo* c) { return extra(c)->GetSpecialLabel(); });
  f.push_back({"register date", Kind::Date, [=](IYolClipInfo* c) {
                 SYSTEMTIME d{};
                 return DateText(extra(c)->GetRegisterDate(&d), d);
               }});
  AddNumber(f, "poster frame", Kind::Long, [=](IYolClipInfo* c) { return extra(c)->GetPosterFrame(); });
  AddText(f, "single thumbnail", Kind::Text, [=](IYolClipInfo* c) { return extra(c)->GetSingleThumbnail(); });
  AddText(f, "multiple thumbnail", Kind::Text, [=](IYolClipInfo* c) { return extra(c)->GetMultipleThumbnail(); });
  AddText(f, "comment", Kind::Text, [=](IYolClipInfo* c) { return extra(c)->GetComment(); });
  for (int i = 0; i < kListEntries; ++i) {
    const auto movie = [i](IYolClipInfo* c) {
      const auto files = MovieFiles(c);
      return static_cast<std::size_t>(i) < files.size() ? files[static_cast<std::size_t>(i)] : MovieFile{99, L"-", 0};
    };
    // The first file is of channel 0, the other of the channel its value names.
    if (i > 0) AddNumber(f, Nth("movie channel", i), Kind::Channel, [=](IYolClipInfo* c) { return movie(c).channel; });
    // Pushed directly because the path is an owned text in a temporary MovieFile. AddText expects
    // a pointer, and one into that temporary would dangle.
    f.push_back({Nth("movie path", i), Kind::Text, [=](IYolClipInfo* c) { return movie(c).path; }});
    AddNumber(f, Nth("movie duration", i), Kind::Long, [=](IYolClipInfo* c) { return movie(c).duration; });
    AddNumber(f, Nth("chapter time", i), Kind::Long,
              [=](IYolClipInfo* c) { return c->GetChapter(static_cast<ULONG>(i), nullptr); });
    // A chapter's time is the return value and its still an output, so each takes a call of its
    // own; the time's getter passes null for the still.
    AddText(f, Nth("chapter still", i), Kind::Text, [=](IYolClipInfo* c) {
      LPCWSTR still = nullptr;
      c->GetChapter(static_cast<ULONG>(i), &still);
      return still;
    });
    // Each of the five parts fetches the whole chapter again. That is slower but keeps every field
    // independent, so a difference is reported under the name of the part that is wrong.
    AddText(f, Nth("user chapter still", i), Kind::Text, [=](IYolClipInfo* c) { return UserChapterOf(c, i).still; });
    AddNumber(f, Nth("user chapter channel", i), Kind::Long,
              [=](IYolClipInfo* c) { return UserChapterOf(c, i).channel; });
    AddNumber(f, Nth("user chapter time", i), Kind::Long, [=](IYolClipInfo* c) { return UserChapterOf(c, i).time; });
    AddNumber(f, Nth("user chapter 27 MHz time", i), Kind::LongLong,
              [=](IYolClipInfo* c) { return UserChapterOf(c, i).time27MHz; });
    AddText(f, Nth("user chapter comment", i), Kind::Text,
            [=](IYolClipInfo* c) { return UserChapterOf(c, i).comment; });
    AddNumber(f, Nth("scene time", i), Kind::Long, [=](IYolClipInfo* c) {
      return As<IYolClipSceneMovieChapterInfo>(c)->Get(static_cast<ULONG>(i), nullptr);
    });
    AddText(f, Nth("scene still", i), Kind::Text, [=](IYolClipInfo* c) {
      LPCWSTR still = nullptr;
      As<IYolClipSceneMovieChapterInfo>(c)->Get(static_cast<ULONG>(i), &still);
      return still;
    });
    AddText(f, Nth("copy path", i), Kind::Text,
            [=](IYolClipInfo* c) { return As<IYolClipCopyInfo>(c)->GetCopyPath(static_cast<ULONG>(i)); });
    AddNumber(f, Nth("tag type", i), Kind::Long,
              [=](IYolClipInfo* c) { return As<IYolClipTagTextInfo>(c)->GetTagType(static_cast<ULONG>(i)); });
    AddText(f, Nth("tag text", i), Kind::Text,
            [=](IYolClipInfo* c) { return As<IYolClipTagTextInfo>(c)->GetTagText(static_cast<ULONG>(i)); });
  }
  // The in/out fields cover every preset, but only the range at index 0 of each.
  for (LONG p = 0; p < kClipInOutPresetCount; ++p) {
    const auto range = [p](IYolClipInfo* c) { return InOutOf(c, p); };
    const int n = static_cast<int>(p);
    AddNumber(f, Nth("in/out track", n), Kind::Long, [=](IYolClipInfo* c) { return range(c).track; });
    AddNumber(f, Nth("in/out in", n), Kind::Long, [=](IYolClipInfo* c) { return range(c).in; });
    AddNumber(f, Nth("in/out out", n), Kind::Long, [=](IYolClipInfo* c) { return range(c).out; });
    AddNumber(f, Nth("in/out 27 MHz in", n), Kind::LongLong, [=](IYolClipInfo* c) { return range(c).in27MHz; });
    AddNumber(f, Nth("in/out 27 MHz out", n), Kind::LongLong, [=](IYolClipInfo* c) { return range(c).out27MHz; });
    // These texts have a kind of their own because their longest value is shorter than that of
    // other texts. They are pushed directly since InOutOf returns owned texts.
    f.push_back({Nth("in/out in still", n), Kind::InOutText, [=](IYolClipInfo* c) { return range(c).inStill; }});
    f.push_back({Nth("in/out out still", n), Kind::InOutText, [=](IYolClipInfo* c) { return range(c).outStill; }});
    f.push_back({Nth("in/out overlay", n), Kind::InOutText, [=](IYolClipInfo* c) { return range(c).overlay; }});
  }
  const auto medical = [](IYolClipInfo* c) { return As<IYolClipMedicalInfo>(c); };
  AddNumber(f, "medical RecID", Kind::Long, [=](IYolClipInfo* c) { return medical(c)->GetRecID(); });
  AddNumber(f, "medical Sex", Kind::Long, [=](IYolClipInfo* c) { return medical(c)->GetSex(); });
  f.push_back({"medical DateOfBirth", Kind::Date, [=](IYolClipInfo* c) {
                 SYSTEMTIME d{};
                 return DateText(medical(c)->GetDateOfBirth(&d), d);
               }});
  // The structured binding is copied through get = get, because C++17 does not let a lambda
  // capture such a name directly, by [=] or otherwise.
  for (const auto& [name, get] : kMedicalTexts)
    AddText(f, std::string("medical ") + name, Kind::Text,
            [medical, get = get](IYolClipInfo* c) { return ((*medical(c)).*get)(); });
  // [=] copies the table entry with its member pointers into the getter, so the getter does not
  // refer to the loop variable.
  for (const auto& member : kDicomTexts)
    AddText(f, std::string("dicom ") + member.name, Kind::Text,
            [=](IYolClipInfo* c) { return ((*As<IYolClipDicomInfo>(c)).*member.get)(); });
  for (int i = 0; i < kListEntries; ++i)
    for (const auto& member : kStepTexts)
      AddText(f, Nth("dicom step", i) + " " + member.name, Kind::Text,
              [=](IYolClipInfo* c) { return ((*StepOf(c, i)).*member.get)(); });
  return f;
}

// The kinds read these in their own way: for numbers, Longest means close to the maximum and
// Smallest close to the minimum, while Smallest for a text is a single character.
enum class Variant { NonAscii, Empty, Longest, Smallest };

// Latin, CJK, Arabic, a combining mark, characters beyond the basic plane
// and a file name's byte that is not UTF-8.
constexpr wchar_t kScripts[] = L"M\u00fcller \u5c71\u7530 \u0627\u0644\u0639 e\u0301 \U0001F600\U00020BB7 \xDCFC";

// A number of type T: distinct in the first variant, 0 in the empty one,
// and beside the type's extremes (offset apart) in the others.
template <typename T>
std::wstring Pick(Variant variant, T distinct, T offset) {
  // The offset is the field's index, so even the extremes differ between fields and two swapped
  // columns show up. For the duration, at index 3, Longest gives 2147483644 and Smallest
  // -2147483645; for an unsigned type Smallest is the index itself.
  switch (variant) {
    case Variant::NonAscii:
      return std::to_wstring(distinct);
    case Variant::Empty:
      return L"0";
    case Variant::Longest:
      return std::to_wstring(std::numeric_limits<T>::max() - offset);
    case Variant::Smallest:
      return std::to_wstring(std::numeric_limits<T>::min() + offset);
  }
  return L"";
}

// The value of field number index of clip number clip in the variant.
std::wstring ValueOf(const Field& field, std::size_t index, Variant variant, int clip) {
  // No two pairs of clip and field share this number while there are fewer than 1000 fields: clip
  // 4 and index 3 give 4003, clip 5 and index 3 give 5003.
  const LONGLONG distinct = 1000LL * clip + static_cast<LONGLONG>(index);
  switch (field.kind) {
    case Kind::Text:
    case Kind::InOutText: {
      // Carrying the field's name and the clip's number makes each text its own, so a value loaded
      // into the wrong column or clip is noticed and can be recognised in the message.
      const std::wstring named = platform::Utf8ToWide(field.name) + L" " + std::to_wstring(clip) + L" " + kScripts;
      switch (variant) {
        case Variant::NonAscii:
          return named;
        case Variant::Empty:
          return L"";
        case Variant::Smallest:
          return L"\U0001F600";
        case Variant::Longest: {
          // The ranges' texts are read into buffers of 1024 characters.
          const std::size_t length = field.kind == Kind::InOutText ? 1023 : 4000;
          // Repeats the named text until it is long enough, then cuts it to the exact length. The
          // 1023 characters of a range text leave the last place of a 1024-character buffer for
          // the terminator.
          std::wstring text = named;
          while (text.size() < length) text += L" " + named;
          text.resize(length);
          return text;
        }
      }
      break;
    }
    case Kind::Long:
      // The check sum ignores the variant because it identifies the clip in expected_. With the
      // usual numbers, the three clips of the empty variant would all have 0. The values run from
      // 1 to 12 and must stay in step with the key used in MakeClips.
      if (field.name == "check sum") return std::to_wstring(1 + clip);
      // Negated so that ordinary values test the sign as well: the duration of clip 4 is -4003.
      return Pick<LONG>(variant, -static_cast<LONG>(distinct), static_cast<LONG>(index));
    case Kind::Word:
      return Pick<DWORD>(variant, static_cast<DWORD>(distinct), static_cast<DWORD>(index));
    case Kind::LongLong:
      // From clip 1 on, the value needs more than 32 bits, so a column or cast that is too narrow
      // changes it. The file size of clip 4, at index 7, is 4 * 4294967296 + 4007 = 17179873191.
      return Pick<LONGLONG>(variant, 0x100000000LL * clip + distinct, static_cast<LONGLONG>(index));
    case Kind::Date:
      switch (variant) {
        case Variant::NonAscii:
          // The day stays within 1 to 29, which is valid because 2024 is a leap year. The seconds
          // come from the field, so the record date at index 4 and the register date at index 11
          // differ: clip 4 has 2024/02/05 23:59:04 and 23:59:11.
          return platform::FormatWide(L"2024/02/%02d 23:59:%02d", 1 + clip % 29, static_cast<int>(index % 60));
        case Variant::Empty:
          return L"";
        case Variant::Longest:
          return L"9999/12/31 23:59:59";
        case Variant::Smallest:
          return L"1601/01/01 00:00:00";
      }
      break;
    case Kind::Channel:
      // Outside the empty variant the channel is 1 to kClipLastChannel, never 0, so this file
      // follows the one of channel 0 in MovieFiles. In the empty variant both files are in channel
      // 0 and their order within the channel is tested instead.
      return std::to_wstring(variant == Variant::Empty ? 0 : 1 + (clip + index) % kClipLastChannel);
    case Kind::Validity:
      // Takes only two values, by the clip's parity. As the variants repeat every four clips, the
      // empty and the smallest clips are the hidden ones.
      return std::to_wstring(clip % 2 == 0 ? kClipValid : kClipHiddenAfterLoad);
  }
  return L"";
}

// These three look a value up with at(), so a misspelt field name throws instead of quietly saving
// a zero.
LONG Long(const Values& v, const std::string& name) { return static_cast<LONG>(std::stoll(v.at(name))); }
LONGLONG LongLong(const Values& v, const std::string& name) { return std::stoll(v.at(name)); }
// Parsed as unsigned, since values near 4294967295 do not fit a 32-bit signed number.
DWORD Word(const Values& v, const std::string& name) { return static_cast<DWORD>(std::stoull(v.at(name))); }

// A record holding the values, through the setters a loader or an importer
// calls.
ComPtr<IYolClipInfo> MakeClip(const Values& v) {
  // Failures in here are expectations, not assertions, because a gtest ASSERT returns without a
  // value and cannot be used in a function that returns a clip. A failed setter is reported and
  // the rest of the record is still filled.
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  const auto setter = As<IYolClipInfoSetter>(clip.Get());
  const auto closed = As<IYolClosedClipInfoSetter>(clip.Get());
  const auto extra = As<IYolClipAdditionalInfo>(clip.Get());
  SYSTEMTIME date{};
  setter->SetCheckSum(Long(v, "check sum"));
  EXPECT_EQ(closed->SetProjectPath(v.at("project path").c_str()), S_OK);
  EXPECT_EQ(closed->SetTitle(v.at("title").c_str()), S_OK);
  closed->SetDuration(Long(v, "duration"));
  // An empty value leaves the date untouched, so this variant covers records that never had one.
  if (const SYSTEMTIME* recorded = ParseDate(v.at("record date"), date)) {
    EXPECT_EQ(closed->SetRecordDate(recorded), S_OK);
  }
  closed->SetClipCaps(Word(v, "clip caps"));
  setter->SetClipType(Word(v, "clip type"));
  closed->SetFileSize(LongLong(v, "file size"));
  extra->SetClipValid(Long(v, "validity"));
  extra->SetLabel(Word(v, "label"));
  extra->SetSpecialLabel(Word(v, "special label"));
  if (const SYSTEMTIME* registered = ParseDate(v.at("register date"), date)) {
    EXPECT_EQ(extra->SetRegisterDate(registered), S_OK);
  }
  extra->SetPosterFrame(Long(v, "poster frame"));
  EXPECT_EQ(extra->SetSingleThumbnail(v.at("single thumbnail").c_str()), S_OK);
  EXPECT_EQ(extra->SetMultipleThumbnail(v.at("multiple thumbnail").c_str()), S_OK);
  EXPECT_EQ(extra->SetComment(v.at("comment").c_str()), S_OK);
  ComPtr<IYolClipUserMovieChapterInfo2> chapters;
  As<IYolClipUserMovieChapterInfo>(clip.Get()).As(chapters);
  const auto scenes = As<IYolClipSceneMovieChapterInfo>(clip.Get());
  for (int i = 0; i < kListEntries; ++i) {
    const auto at = [&](const char* list) -> const std::wstring& { return v.at(Nth(list, i)); };
    const auto number = [&](const char* list) { return Long(v, Nth(list, i)); };
    // The first file's channel is fixed at 0 and has no entry in the values, so the lookup must
    // not happen for i == 0: "movie channel 0" would make at() throw.
    EXPECT_EQ(closed->AddChannelMovie(i == 0 ? 0 : static_cast<ULONG>(number("movie channel")),
                                      at("movie path").c_str(), number("movie duration")),
              S_OK);
    EXPECT_EQ(closed->AddChapter(number("chapter time"), at("chapter still").c_str()), S_OK);
    EXPECT_EQ(
        chapters->Add(at("user chapter still").c_str(), number("user chapter channel"), number("user chapter time"),
                      LongLong(v, Nth("user chapter 27 MHz time", i)), at("user chapter comment").c_str()),
        S_OK);
    // Kept in a variable because Add takes the time by address.
    const LONG sceneTime = number("scene time");
    EXPECT_EQ(scenes->Add(at("scene still").c_str(), &sceneTime), S_OK);
    EXPECT_EQ(closed->AddCopyPath(at("copy path").c_str()), S_OK);
    EXPECT_EQ(closed->AddTagText(number("tag type"), at("tag text").c_str()), S_OK);
  }
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  As<IYolClipUserMovieInOutInfo>(clip.Get()).As(presets);
  for (LONG p = 0; p < kClipInOutPresetCount; ++p) {
    const auto at = [&](const char* list) -> const std::wstring& { return v.at(Nth(list, static_cast<int>(p))); };
    const auto number = [&](const char* list) { return std::stoll(at(list)); };
    // An untouched preset already holds a placeholder entry. Clearing it first makes the added
    // range the entry at index 0, the one InOutOf reads.
    EXPECT_EQ(presets->ClearPreset(p), S_OK);
    EXPECT_EQ(presets->AddPresetInOut(
                  p, static_cast<LONG>(number("in/out track")), static_cast<LONG>(number("in/out in")),
                  static_cast<LONG>(number("in/out out")), number("in/out 27 MHz in"), number("in/out 27 MHz out"),
                  at("in/out in still").c_str(), at("in/out out still").c_str(), at("in/out overlay").c_str()),
              S_OK);
  }
  ComPtr<IYolClipMedicalInfo> medical;
  EXPECT_EQ(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  medical->SetRecID(Long(v, "medical RecID"));
  medical->SetSex(Long(v, "medical Sex"));
  if (const SYSTEMTIME* born = ParseDate(v.at("medical DateOfBirth"), date)) {
    EXPECT_EQ(medical->SetDateOfBirth(born), S_OK);
  }
  // The results are not looked at here; a value that was not taken shows when MakeClips reads the
  // new record back.
  for (const auto& [name, set] : kMedicalSetters) ((*medical).*set)(v.at(std::string("medical ") + name).c_str());
  // Attached only once it is filled, so the outcome does not depend on whether the record keeps
  // this object or a copy of it.
  closed->SetMedicalInfo(medical.Get());
  ComPtr<IYolClipDicomInfo> dicom;
  EXPECT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  for (const auto& member : kDicomTexts) ((*dicom).*member.set)(v.at(std::string("dicom ") + member.name).c_str());
  // The steps are added in index order, the order in which StepOf asks for them. Each is created
  // by the DICOM data it is then added to, and filled in between.
  for (int i = 0; i < kListEntries; ++i) {
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    EXPECT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
    for (const auto& member : kStepTexts) ((*step).*member.set)(v.at(Nth("dicom step", i) + " " + member.name).c_str());
    EXPECT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
  }
  closed->SetDicomInfo(dicom.Get());
  return clip;
}

// A short sight of a long text, for a failure's message.
std::string Shown(const std::wstring& text) {
  // A text of 4000 characters is shown as its first 60 and "... (4000 characters)", so a length
  // that differs is visible even when the beginnings agree.
  std::string shown = platform::WideToUtf8(text.substr(0, 60));
  if (text.size() > 60) shown += "... (" + std::to_string(text.size()) + " characters)";
  return shown;
}

// MakeClips builds the records and files their values in expected_; LoadAndCompare checks what the
// cache returns against them. MakeClips has to run first, otherwise every loaded clip is reported
// as one that was not saved.
class ClipCacheRoundTripTest : public ClipCacheControlFixture {
 protected:
  // The clip number modulo four picks the variant, so clips 0, 4 and 8, with the check sums 1, 5
  // and 9, are the non-ASCII ones.
  static constexpr Variant kVariants[] = {Variant::NonAscii, Variant::Empty, Variant::Longest, Variant::Smallest};

  // The clips of every variant in turn, each field's value by check sum.
  YolClipInfoList MakeClips() {
    YolClipInfoList clips;
    for (int clip = 0; clip < kClips; ++clip) {
      Values values;
      for (std::size_t i = 0; i < fields_.size(); ++i)
        values[fields_[i].name] = ValueOf(fields_[i], i, kVariants[clip % std::size(kVariants)], clip);
      clips.push_back(MakeClip(values));
      // The record itself keeps every value it was given.
      for (const Field& field : fields_)
        EXPECT_EQ(field.read(clips.back().Get()), values[field.name]) << "record field " << field.name;
      // Moved only after the read-back above, which still needs the values. The read-back
      // separates a record that does not hold a value from a cache that does not keep it.
      expected_.emplace(static_cast<LONG>(1 + clip), std::move(values));
    }
    return clips;
  }

  // The preset's clips as loaded now; each field of each clip is compared
  // with its value, and a field that differs is named once with its count.
  YolClipInfoList LoadAndCompare(IYolCatalogInfo* preset) {
    YolClipInfoList loaded;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset, loaded), S_OK);
    // The loop below visits only clips that were loaded, so a clip missing from the cache is
    // noticed here.
    EXPECT_EQ(loaded.size(), expected_.size());
    // Counts the differences by field. A column lost in all 12 clips gives one message with values
    // and one with the count, not twelve of the same.
    std::map<std::string, int> wrong;
    for (const auto& clip : loaded) {
      const auto found = expected_.find(clip->GetCheckSum());
      if (found == expected_.end()) {
        ADD_FAILURE() << "a clip that was not saved: " << clip->GetCheckSum();
        continue;
      }
      // The field getters dereference the medical data and both steps without a check, so a clip
      // that lost one of them is reported and skipped before any field is read.
      const auto dicom = As<IYolClipDicomInfo>(clip.Get());
      if (!As<IYolClipMedicalInfo>(clip.Get()) || !dicom ||
          dicom->GetScheduledProcedureStepSequenceCount() != kListEntries) {
        ADD_FAILURE() << "clip " << clip->GetCheckSum() << " lost its medical or DICOM data or a step";
        continue;
      }
      for (const Field& field : fields_) {
        const std::wstring value = field.read(clip.Get());
        const std::wstring& want = found->second.at(field.name);
        if (value == want) continue;
        if (wrong[field.name]++ == 0)
          ADD_FAILURE() << field.name << " of clip " << clip->GetCheckSum() << ": loaded \"" << Shown(value)
                        << "\", saved \"" << Shown(want) << "\"";
      }
    }
    for (const auto& [name, count] : wrong) ADD_FAILURE() << name << " differs in " << count << " clips";
    return loaded;
  }

  // Three clips of each variant, their values told apart by the clip.
  static constexpr int kClips = 12;
  const std::vector<Field> fields_ = StoredFields();
  std::map<LONG, Values> expected_;
};

TEST_F(ClipCacheRoundTripTest, EveryFieldOfEveryClipLoadsAsItWasSavedAndAsSavedAgainUnchanged) {
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), MakeClips()), S_OK);
  const YolClipInfoList loaded = LoadAndCompare(preset.Get());
  // Saves the loaded records rather than the original ones, so what loading leaves in a record
  // must be complete enough to be stored again. The second comparison still uses the values of
  // MakeClips, not those of the first load.
  ASSERT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), loaded), S_OK);
  LoadAndCompare(preset.Get());
  // Holds both rounds to finishing without a log line, even where every call returned S_OK.
  EXPECT_TRUE(log_->Lines().empty());
}

// Each of the six in/out lists as count and entries.
std::wstring DescribeRanges(IYolClipInfo* clip) {
  // Unlike InOutOf, this shows how many entries a list has, so an empty list ("preset 0:") and one
  // holding a placeholder ("preset 1: [-1 -1 -1 -1 -1 ]") are told apart.
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  As<IYolClipUserMovieInOutInfo>(clip).As(presets);
  std::wstring out;
  for (LONG p = 0; p < kClipInOutPresetCount; ++p) {
    out += platform::FormatWide(L"preset %d:", p);
    for (LONG i = 0; i < presets->GetPresetInOutCount(p); ++i) {
      InOut range;
      wchar_t overlay[64] = L"";
      // Set anew for each entry because the call receives it by address. The stills are passed as
      // null and do not appear in the description.
      ULONG length = 64;
      EXPECT_EQ(presets->GetPresetInOut(p, static_cast<ULONG>(i), &range.track, &range.in, &range.out, &range.in27MHz,
                                        &range.out27MHz, nullptr, nullptr, nullptr, nullptr, overlay, &length),
                S_OK);
      out += platform::FormatWide(L" [%d %d %d %I64d %I64d %s]", range.track, range.in, range.out, range.in27MHz,
                                  range.out27MHz, overlay);
    }
    out += L"\n";
  }
  return out;
}

// A list emptied by its user is stored without rows and must load empty,
// while an untouched list keeps its placeholder and the others their ranges;
// the full load and the reload of one clip's ranges agree.
TEST_F(ClipCacheRoundTripTest, EmptiedRangeListsLoadEmptyBesidePlaceholdersAndRanges) {
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  As<IYolClipInfoSetter>(clip.Get())->SetCheckSum(5);
  ASSERT_EQ(As<IYolClosedClipInfoSetter>(clip.Get())->SetProjectPath(L"/p/ranges.hdp"), S_OK);
  As<IYolClipAdditionalInfo>(clip.Get())->SetClipValid(kClipValid);
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  As<IYolClipUserMovieInOutInfo>(clip.Get()).As(presets);
  // Sets up the three states side by side: 0, 2 and 4 are emptied, 3 is emptied and then given two
  // ranges, and 1 and 5 are never touched.
  for (const LONG emptied : {0, 2, 4}) ASSERT_EQ(presets->ClearPreset(emptied), S_OK);
  ASSERT_EQ(presets->ClearPreset(3), S_OK);
  ASSERT_EQ(presets->AddPresetInOut(3, 1, 10, 20, 270, 540, L"", L"", L"first"), S_OK);
  ASSERT_EQ(presets->AddPresetInOut(3, 2, 30, 40, 810, 1080, L"", L"", L"second"), S_OK);
  // Checked against a literal before anything is saved, so the later comparisons rest on a known
  // starting state and not merely on two descriptions being alike.
  const std::wstring saved = DescribeRanges(clip.Get());
  ASSERT_EQ(saved,
            L"preset 0:\npreset 1: [-1 -1 -1 -1 -1 ]\npreset 2:\npreset 3: [1 10 20 270 540 first] [2 30 40 810 1080 "
            L"second]\npreset 4:\npreset 5: [-1 -1 -1 -1 -1 ]\n");
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {clip}), S_OK);

  YolClipInfoList loaded;
  ASSERT_EQ(cache_->LoadCatalogClipInfoList(preset.Get(), loaded), S_OK);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(DescribeRanges(loaded[0].Get()), saved);
  // Reloads the ranges into a record that already has them, so it must replace and not append:
  // preset 3 would otherwise show four ranges, and the emptied lists must not gain a placeholder.
  ASSERT_EQ(cache_->LoadUserInOut(loaded[0].Get()), S_OK);
  EXPECT_EQ(DescribeRanges(loaded[0].Get()), saved);
  // A range added to a loaded placeholder list takes the placeholder's place.
  ComPtr<IYolClipUserMovieInOutPresetInfo> loadedPresets;
  As<IYolClipUserMovieInOutInfo>(loaded[0].Get()).As(loadedPresets);
  // Preset 1 was never touched and came back with its placeholder. If loading had made that an
  // ordinary range, the count below would be 2.
  ASSERT_EQ(loadedPresets->AddPresetInOut(1, 0, 5, 6, 7, 8, L"", L"", L""), S_OK);
  EXPECT_EQ(loadedPresets->GetPresetInOutCount(1), 1);
}

}  // namespace
