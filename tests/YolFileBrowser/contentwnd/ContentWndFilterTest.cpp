// The keyword filter: the tokenizer, the grammar of AND, OR and quoted
// words, the clip fields it searches, and the same result on one thread and
// on two.

#include <gtest/gtest.h>

#include <algorithm>

#include "ClipDoubles.h"
#include "YolClipDicomInfo.h"
#include "YolFileBrowser/contentwnd/FreeWordFilter.h"
#include "common/clips/CClipDicomInfo.h"
#include "platform/com/ComObject.h"

namespace {

// Checks the keyword filter from the bottom up: text is cut into tokens, the tokens are parsed
// into a condition, and the condition is run over clip records. The tokenizer and parser tests are
// tables of input and expected result, with Tokens and Describe turning the output into values
// that can be compared. The fixture then holds a fixed list of clips and names the ones a text
// finds. The later tests change a record between two filter runs, compare two ways of reading the
// same record, and vary the length of the list to cover the runs on one and on two threads.
std::vector<std::wstring> Tokens(std::wstring_view input, std::wstring_view separators, std::wstring_view kept) {
  std::vector<std::wstring> tokens;
  TokenizeString(input, separators, kept, tokens);
  return tokens;
}

TEST(KeywordTokenizer, SplitsAtSeparatorsAndKeepsKeptCharactersInPlace) {
  struct Case {
    const wchar_t* input;
    std::vector<std::wstring> tokens;
  };
  // Separators vanish, however many stand together, while a kept character becomes a token of its
  // own even without blanks around it. "a b|c|| d" therefore gives a, b, |, c, |, |, d, and an
  // input of separators alone gives no token at all.
  const Case cases[] = {
      {L"a b|c|| d", {L"a", L"b", L"|", L"c", L"|", L"|", L"d"}},
      {L"", {}},
      {L"   ", {}},
      {L"|||", {L"|", L"|", L"|"}},
      {L"  word  ", {L"word"}},
      {L"|lead", {L"|", L"lead"}},
      {L"tail| ", {L"tail", L"|"}},
      {L"x\u3000y\tz", {L"x", L"y", L"z"}},
  };
  // The ideographic space U+3000 separates words just as the blank and the tab do, so text typed
  // with a Japanese input method is split too.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.input, L" \u3000\t", L"|"), c.tokens) << c.input;
}

TEST(KeywordTokenizer, EmptyCharacterSetsLeaveTheInputWhole) {
  EXPECT_EQ(Tokens(L"a b", L"", L""), std::vector<std::wstring>{L"a b"});
  // The parentheses around the expected list keep the macro from reading the comma inside the
  // braces as the start of another argument; the list of one element above needs none.
  EXPECT_EQ(Tokens(L"a b", L" ", L""), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(KeywordTokenizer, AppendsToWhatTheListHolds) {
  std::vector<std::wstring> tokens{L"before"};
  // The tokenizer adds to the list and does not clear it, so a caller that reuses a list must
  // empty it first.
  TokenizeString(L"x", L" ", L"", tokens);
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"before", L"x"}));
}

// The condition as text: groups joined by " & ", alternatives by "/", an
// exact word in brackets.
std::wstring Describe(const KeywordCondition& condition) {
  std::wstring text;
  for (const auto& group : condition) {
    // The separator goes in once some text has been written, which is why the first group gets
    // none in front.
    if (!text.empty()) text += L" & ";
    bool first = true;
    for (const FREEWORD_PARAM& word : *group) {
      if (!first) text += L"/";
      first = false;
      // The brackets make an exact word visible: "abc" in quotes is described as [abc], and the
      // same letters without quotes as abc.
      text += word.exact ? L"[" + word.word + L"]" : word.word;
    }
  }
  return text;
}

TEST(KeywordParser, BuildsGroupsOfAlternatives) {
  struct Case {
    const wchar_t* text;
    const wchar_t* condition;
  };
  // The bar binds tighter than the blank: "A B | C" means A and (B or C). A bar with nothing
  // before it is taken as an ordinary word, a trailing one is dropped, and a doubled one counts
  // once. Blanks split before quotes are looked at, so "two words" in quotes becomes two plain
  // words that each keep one quote mark. An empty pair of quotes gives no word, while a single
  // quote mark is a word itself.
  const Case cases[] = {
      {L"", L""},           {L"   ", L""},
      {L"A B", L"A & B"},   {L"A | B", L"A/B"},
      {L"A|B", L"A/B"},     {L"A B | C", L"A & B/C"},
      {L"A || B", L"A/B"},  {L"A |", L"A"},
      {L"| A", L"| & A"},   {L"\"abc\"", L"[abc]"},
      {L"'abc'", L"[abc]"}, {L"\"abc'", L"[abc]"},
      {L"\"\" A", L"A"},    {L"\"two words\"", L"\"two & words\""},
      {L"\"", L"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseFreeWord(c.text)), c.condition) << c.text;
}

struct FilterClip {
  // The label that Matches prints for this clip; it is not part of the record, so it can never
  // cause a match.
  std::wstring name;
  SortClipSpec spec;
  // Make hands the record the first entry and ignores the others; an empty list leaves the record
  // without DICOM information.
  std::vector<std::wstring> dicomAccessions{};
  std::wstring chapterComment{};
};

// Builds the record from its spec, then attaches what the spec cannot carry. Both additions are
// made through other interfaces of the same record, and each is skipped when its field is empty.
platform::ComPtr<IYolClipInfo> Make(const FilterClip& clip) {
  platform::ComPtr<IYolClipInfo> record = MakeSortClip(clip.spec);
  if (!clip.dicomAccessions.empty()) {
    platform::ComPtr<IYolClipDicomInfo> dicom;
    EXPECT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(dicom->SetAccessionNumber(clip.dicomAccessions.front().c_str()), S_OK);
    platform::QueryAs<IYolClosedClipInfoSetter>(record.Get())->SetDicomInfo(dicom.Get());
  }
  if (!clip.chapterComment.empty()) {
    // The chapter list is reached in two steps, from the record to its additional information and
    // from there to the chapters.
    const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(record.Get());
    EXPECT_EQ(platform::QueryAs<IYolClipUserMovieChapterInfo2>(additional.Get())
                  ->Add(L"still.jpg", 0, 5, -1, clip.chapterComment.c_str()),
              S_OK);
  }
  return record;
}

// Holds the clip list shared by the grammar tests. names_ and clips_ run in parallel: entry i of
// one belongs to entry i of the other.
class KeywordFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The searched texts are spread over different fields, such as title, tag, medical text,
    // accession number and chapter comment, so the name of a found clip also tells which field was
    // read. The list order fixes the order of the names in the expected strings.
    const std::vector<FilterClip> specs = {
        {L"abc", {.title = L"ABC", .recordDate = Date(2024, 5, 3, 13, 5, 7), .comment = L"knee"}},
        {L"abcd", {.title = L"ABCD", .recordDate = Date(2023, 11, 30, 9, 0, 0), .comment = L"shoulder"}},
        {L"tag", {.title = L"Hip", .tags = {L"Arthroscopy"}}},
        {L"full", {.title = L"\uFF21\uFF22\uFF23 \u30AB\u30EB\u30C6"}},
        {L"patient", {.title = L"P", .medicalTexts = L"Yamada Taro", .sex = 2}},
        {L"dicom", {.title = L"D"}, {L"ACC-778"}},
        {L"quote", {.title = L"say \"quoted text\" here"}},
        {L"bar", {.title = L"pipe|name"}},
        {L"chapter", {.title = L"C"}, {}, L"meniscus tear"},
    };
    for (const FilterClip& spec : specs) {
      names_.push_back(spec.name);
      clips_.push_back(Make(spec));
    }
  }

  // The names of the clips that match, in list order.
  std::wstring Matches(const std::wstring& text, bool patientFields = true) {
    // The three words are the texts for the patient's sex. The clip with sex 2 is found by
    // "female", so the value 2 stands for the second word.
    const KeywordFieldOptions options{patientFields, {L"Male", L"Female", L"Other"}};
    const ClipList result = FilterClipsByKeywords(clips_, ParseFreeWord(text), options);
    std::wstring names;
    // Walking the full list and looking each clip up in the result makes the answer independent of
    // the order in which the filter returns its clips.
    for (std::size_t i = 0; i < clips_.size(); ++i)
      if (std::find(result.begin(), result.end(), clips_[i]) != result.end())
        names += (names.empty() ? L"" : L",") + names_[i];
    return names;
  }

  std::vector<std::wstring> names_;
  ClipList clips_;
};

TEST_F(KeywordFilter, GrammarOverTheClipFields) {
  struct Case {
    const wchar_t* text;
    const wchar_t* matches;
  };
  // "abc shoulder | knee" needs abc and one of the other two: the first clip has knee in its
  // comment, the second has shoulder. A quoted word must equal a whole field apart from letter
  // case, so "abc" leaves out ABCD and "ab" finds nothing. Dates are matched as text, which lets
  // 2024/05 find 3 May 2024. Full-width letters ignore case too, but they do not match their
  // half-width forms.
  const Case cases[] = {
      {L"", L"abc,abcd,tag,full,patient,dicom,quote,bar,chapter"},
      {L"abc knee", L"abc"},
      {L"abc | hip", L"abc,abcd,tag"},
      {L"abc shoulder | knee", L"abc,abcd"},
      {L"\"abc\"", L"abc"},
      {L"'ABCD'", L"abcd"},
      {L"\"quoted text\"", L"quote"},
      {L"\"quoted", L"quote"},
      {L"|", L"bar"},
      {L"2024/05", L"abc"},
      {L"13:05", L"abc"},
      {L"2023/11/30 09:00:00", L"abcd"},
      {L"arthro", L"tag"},
      {L"abc", L"abc,abcd"},
      {L"\uFF41\uFF42\uFF43", L"full"},
      {L"\u30AB\u30EB\u30C6", L"full"},
      {L"\u30AB\u30EB\u30C7", L""},
      {L"yamada", L"patient"},
      {L"female", L"patient"},
      {L"acc-778", L"dicom"},
      {L"meniscus", L"chapter"},
      {L"nothing", L""},
      {L"bcd", L"abcd"},
      {L"abcde", L""},
      {L"\"ab\"", L""},
      {L"\"abcde\"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.text), c.matches) << c.text;
}

TEST_F(KeywordFilter, PatientFieldsOnlyWithTheFeature) {
  // Both words find a clip in the grammar test, where patient fields are on, so the empty results
  // here come from the switch alone.
  EXPECT_EQ(Matches(L"yamada", false), L"");
  EXPECT_EQ(Matches(L"acc-778", false), L"");
}

TEST_F(KeywordFilter, EachWordMayMatchAnotherField) {
  // Hip stands in the title and Arthroscopy in a tag of the same clip. Hip and knee are each found
  // in some clip, but no single clip has both.
  EXPECT_EQ(Matches(L"hip arthroscopy"), L"tag");
  EXPECT_EQ(Matches(L"hip knee"), L"");
}

// A record keeps its own searched texts in one buffer and the medical
// information hands out its texts in one call; a change to any searched
// field is found by the next filter, and taking it back is found too.
TEST(KeywordFilterChanges, AChangedFieldIsFoundByTheNextFilter) {
  using platform::QueryAs;
  // A plain function pointer is enough because the lambdas capture nothing. An ASSERT that fails
  // inside one of them leaves that lambda only, and the loop goes on to the next check.
  struct Change {
    const char* field;
    void (*apply)(IYolClipInfo& clip, const wchar_t* text);
  };
  const Change changes[] = {
      {"title",
       [](IYolClipInfo& c, const wchar_t* t) { ASSERT_EQ(QueryAs<IYolClipInfoSetter>(&c)->SetTitle(t), S_OK); }},
      {"movie path",
       [](IYolClipInfo& c, const wchar_t* t) {
         ASSERT_EQ(QueryAs<IYolClipInfoPathSetter>(&c)->SetMovieFilePath(0, t), S_OK);
       }},
      {"first movie",
       [](IYolClipInfo& c, const wchar_t* t) {
         // The movie list is emptied before the new path is added, so that the second call, with
         // the plain text, leaves no path containing the needle.
         const auto filler = QueryAs<IYolClosedClipInfoSetter>(&c);
         EXPECT_EQ(filler->ClearChannelMovies(), S_OK);
         EXPECT_EQ(filler->AddChannelMovie(0, t, 1), S_OK);
       }},
      {"comment",
       [](IYolClipInfo& c, const wchar_t* t) { EXPECT_EQ(QueryAs<IYolClipAdditionalInfo>(&c)->SetComment(t), S_OK); }},
      {"remark",
       [](IYolClipInfo& c, const wchar_t* t) { EXPECT_EQ(QueryAs<IYolClipMedicalInfo>(&c)->SetRemark5(t), S_OK); }},
  };
  const KeywordCondition needle = ParseFreeWord(L"needle");
  for (const Change& change : changes) {
    // Each change gets a new record, so a needle left by one field cannot be found on behalf of
    // the next.
    const ClipList clips{MakeSortClip({.title = L"plain", .channelMovies = {1}, .medicalTexts = L"none"})};
    // This run comes before the change so that the record has already been searched once; without
    // it, a text kept from an earlier search could not show up as stale.
    EXPECT_TRUE(FilterClipsByKeywords(clips, needle, {}).empty()) << change.field;
    change.apply(*clips[0], L"Needle 1");
    EXPECT_EQ(FilterClipsByKeywords(clips, needle, {}).size(), 1u) << change.field;
    change.apply(*clips[0], L"plain");
    EXPECT_TRUE(FilterClipsByKeywords(clips, needle, {}).empty()) << change.field;
  }
  // The tag is added and not taken back, so this case stands outside the table.
  const ClipList tagged{MakeSortClip({.title = L"plain"})};
  EXPECT_TRUE(FilterClipsByKeywords(tagged, needle, {}).empty());
  EXPECT_EQ(QueryAs<IYolClosedClipInfoSetter>(tagged[0].Get())->AddTagText(0, L"NEEDLE"), S_OK);
  EXPECT_EQ(FilterClipsByKeywords(tagged, needle, {}).size(), 1u);
}

TEST(KeywordFilterChanges, EveryMedicalTextIsSearched) {
  // Counts the setters from 1, so that a failure message tells which entry of the list it
  // concerns.
  int i = 0;
  for (const MedicalTextSetter setter : kMedicalTextSetters) {
    ++i;
    const ClipList clips{MakeSortClip({.title = L"P", .medicalTexts = L""})};
    const auto medical = platform::QueryAs<IYolClipMedicalInfo>(clips[0].Get());
    // The table holds pointers to member functions, hence the call through .* on the interface.
    ASSERT_EQ(((*medical).*setter)(L"\u5C71\u7530M\u00FCller"), S_OK);
    // Letter case is ignored outside ASCII as well: the small and the capital u with umlaut match.
    // The default options include the patient fields, as the last check shows by switching them
    // off.
    EXPECT_EQ(FilterClipsByKeywords(clips, ParseFreeWord(L"m\u00DCller"), {}).size(), 1u) << "field " << i;
    EXPECT_EQ(FilterClipsByKeywords(clips, ParseFreeWord(L"'\u5C71\u7530m\u00DCLLER'"), {}).size(), 1u) << i;
    // An exact word must cover the whole field; the first two characters of the name are not
    // enough.
    EXPECT_TRUE(FilterClipsByKeywords(clips, ParseFreeWord(L"'\u5C71\u7530'"), {}).empty()) << "field " << i;
    EXPECT_TRUE(FilterClipsByKeywords(clips, ParseFreeWord(L"\u5C71\u7530"), {false, {}}).empty()) << "field " << i;
  }
}

// The same clips are found whether a record's texts come from its buffer
// or through its getters.
TEST(KeywordFilterChanges, TheRecordsBufferFindsWhatItsGettersFind) {
  const SortClipSpec specs[] = {
      {.title = L"Knee M\u00FCller", .channelMovies = {1}, .tags = {L"Hip", L"\u5C71\u7530"}},
      {.title = L"", .tags = {L"knee"}},
      {.title = L"spine", .channelMovies = {0, 1}},
      {.title = L"\uFF2B\uFF4E\uFF45\uFF45"},
  };
  // The same specs are built twice. The second set lacks the SearchTexts companion, which leaves
  // the filter only the getters to read from.
  ClipList buffered;
  ClipList read;
  for (const SortClipSpec& spec : specs) {
    buffered.push_back(MakeClipDouble({.record = spec}));
    read.push_back(MakeClipDouble({.record = spec, .absent = {ClipCompanion::SearchTexts}}));
  }
  for (const wchar_t* text : {L"knee", L"m\u00DCller", L"\u5C71\u7530", L"hip knee", L"movie | spine", L"\"knee\"",
                              L"\"hip\"", L"\uFF4B\uFF2E\uFF25\uFF25", L"movie.mp4"}) {
    const ClipList fromBuffer = FilterClipsByKeywords(buffered, ParseFreeWord(text), {});
    const ClipList fromGetters = FilterClipsByKeywords(read, ParseFreeWord(text), {});
    // Must be fatal, because the loop below uses the same index in both results.
    ASSERT_EQ(fromBuffer.size(), fromGetters.size()) << text;
    // The two lists hold different objects, so the comparison is made on each clip's position in
    // its own list rather than on the pointers.
    for (std::size_t i = 0; i < fromBuffer.size(); ++i)
      EXPECT_EQ(std::find(buffered.begin(), buffered.end(), fromBuffer[i]) - buffered.begin(),
                std::find(read.begin(), read.end(), fromGetters[i]) - read.begin())
          << text;
  }
}

// Clips whose titles carry their index, every third one with "match".
ClipList NumberedClips(std::size_t count) {
  // Matches stand at indexes 0, 3, 6 and so on, which makes (count + 2) / 3 of them: 333 for 999
  // clips, and 334 for both 1000 and 1001.
  ClipList clips;
  for (std::size_t i = 0; i < count; ++i)
    clips.push_back(MakeSortClip({.title = L"clip " + std::to_wstring(i) + (i % 3 == 0 ? L" match" : L"")}));
  return clips;
}

// Puts the pointers into address order, so two results compare equal when they hold the same clips
// in whatever order.
std::vector<IYolClipInfo*> Sorted(const ClipList& clips) {
  std::vector<IYolClipInfo*> pointers;
  for (const auto& clip : clips) pointers.push_back(clip.Get());
  std::sort(pointers.begin(), pointers.end());
  return pointers;
}

TEST(KeywordFilterThreads, OneThreadAndTwoThreadsFindTheSameClips) {
  const KeywordFieldOptions options{};
  const KeywordCondition condition = ParseFreeWord(L"match");
  for (const std::size_t count : {std::size_t{999}, std::size_t{1000}, std::size_t{1001}}) {
    const ClipList clips = NumberedClips(count);
    // The last argument is the limit for staying on one thread. Set to the length of the list it
    // keeps the work on one thread; the call below leaves the default in force.
    const ClipList inline_ = FilterClipsByKeywords(clips, condition, options, clips.size());
    const ClipList split = FilterClipsByKeywords(clips, condition, options);
    EXPECT_EQ(inline_.size(), (count + 2) / 3) << count;
    EXPECT_EQ(Sorted(split), Sorted(inline_)) << count;
  }
}

TEST(KeywordFilterThreads, OnEitherSideOfTheLimitTheOrderOfTheListIsKept) {
  // The i-th match must be clip 3 * i. With 3001 clips that gives 1001 matches, the last one at
  // index 3000.
  for (const std::size_t count : {std::size_t{999}, std::size_t{3001}}) {
    const ClipList clips = NumberedClips(count);
    const ClipList result = FilterClipsByKeywords(clips, ParseFreeWord(L"match"), {});
    ASSERT_EQ(result.size(), (count + 2) / 3) << count;
    for (std::size_t i = 0; i < result.size(); ++i) ASSERT_EQ(result[i], clips[i * 3]) << count << " " << i;
  }
}

}  // namespace
