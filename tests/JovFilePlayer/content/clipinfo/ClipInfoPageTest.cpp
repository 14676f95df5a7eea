// The information page as bytes: golden pages of every kind of clip, the
// masks and hidden rows of the patient data, the name tables, and that
// every value is shown literally in a page an HTML parser accepts.

#include <fstream>

#include "ClipInfoFixture.h"
#include "JovFilePlayer/content/clipinfo/ClipInfoNames.h"
#include "support/RunProgram.h"

namespace {

// Adds the expected rows of the fixture's standard clip and movie, so that a golden page is put
// together from the same parts in page order.
class ClipInfoPageTest : public ClipInfoFixture {
 protected:
  // The time comes from the player's 300 frames, not from a file. An empty comment stands for no
  // comment row at all; other text must already be escaped.
  std::string ClipRows(const std::string& comment = "") {
    std::string rows =
        Heading("[Clip]") + Row("Recording date :", "2026/03/04 05:06:07") + Row("Recording time :", "00:00:10");
    if (!comment.empty()) rows += Row("Comment :", comment);
    return rows;
  }
  // The rows for a movie from MovieReader, in the order of the page; just the file name varies.
  // The rates are shortened for display: 12000000 becomes 12 Mbps, 192000 becomes 192 kbps, and
  // 30000/1001 becomes 29.97.
  static std::string MovieRows(const std::string& fileName) {
    return FileHeading() + Row("File name :", fileName) + Row("File duration :", "00:00:10") +
           Row("Frame count :", "300") + Row("Sample count :", "480480") + Row("Container :", "MP4") +
           Row("Video format :", "H.264") + Row("Video bitrate :", "12 Mbps") +
           Row("Frame size :", "1920 x 1080 ( 16 : 9 )") + Row("Frame rate :", "29.97 ( 30000 / 1001 )") +
           Row("Field order :", "Progressive") + Row("Color format :", "4:2:0 8bit") + Row("Color space :", "BT.709") +
           Row("Video range :", "Limited") + Row("Audio format :", "AAC") + Row("Audio bitrate :", "192 kbps") +
           Row("Audio channels :", "2") + Row("Sampling rate :", "48000 Hz") + Row("Audio bits :", "16 bit");
  }
  // xmllint's HTML parser reads the page without an error.
  void ExpectParses(const std::string& page) {
    const auto path = folder_.File("page.html");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(path, std::ios::binary) << page;
    const ProgramResult lint = RunProgram({"xmllint", "--html", "--noout", path.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    // Checked besides the exit code, so that a mere warning fails the test too.
    EXPECT_EQ(lint.output, "");
  }
};

TEST_F(ClipInfoPageTest, WithoutAClipThePageHoldsTheHeadAndAnEmptyTable) {
  // With no player the source makes no difference: the page has no clip section, even though the
  // source knows a recording date.
  for (const bool sourceGiven : {false, true}) {
    inputs_.source = sourceGiven ? source_.get() : nullptr;
    inputs_.player = nullptr;
    EXPECT_EQ(Build(), kPageStart + kPageEnd);
  }
  ExpectParses(Build());
}

TEST_F(ClipInfoPageTest, GoldenPageOfAPlainMovieShowsClipAndFileButNoPatient) {
  // The patient section is switched on here, yet the golden page has none, because the source
  // carries no content description.
  product_->playerFeatures = {46, 47};
  // The page shows the part after the last slash. Both this name and the comment below hold
  // characters that HTML treats as markup.
  AddFile(MovieReader(L"/media/clips/O'5 <a&b>.mp4"));
  services_->comment = L"Tom & \"Jerry\" <b>x</b> O'5";
  inputs_.clipComment = services_.Get();
  inputs_.medicalMask = services_.Get();
  const std::string page = Build();
  // Covers the five escaped characters: &, double quote, <, > and the apostrophe, which is written
  // as &#39;.
  EXPECT_EQ(page, kPageStart + ClipRows("Tom &amp; &quot;Jerry&quot; &lt;b&gt;x&lt;/b&gt; O&#39;5") +
                      MovieRows("O&#39;5 &lt;a&amp;b&gt;.mp4") + kPageEnd);
  ExpectParses(page);
}

TEST_F(ClipInfoPageTest, TransferAndMatrixRowsFollowTheirFeaturesAndTheWidthTheScale) {
  // These two features add the transfer and matrix rows. Without them the colour space row is
  // followed directly by the video range, as in MovieRows.
  product_->playerFeatures = {50, 51};
  auto reader = MovieReader(L"/m/a.mp4");
  AddFile(reader);
  // The label column is 180 wide at scale 1, so 180 * 1.25 = 225.
  inputs_.scaleX = 1.25F;
  const std::string page = Build();
  // The three rows are searched for as one string, which also checks that they follow each other
  // in this order.
  EXPECT_NE(page.find(Row("Color space :", "BT.709", "225") + Row("Transfer characteristics :", "BT.709", "225") +
                      Row("Matrix coefficients :", "BT.709", "225")),
            std::string::npos)
      << page;
}

TEST_F(ClipInfoPageTest, NoFileSectionWhileTheTimelineHasNoFrames) {
  AddFile(MovieReader(L"/m/a.mp4"));
  // A file with an empty path, which must not get a section of its own once the timeline has
  // frames.
  AddFile(MovieReader(L""));
  // Both files are still on the track, but a timeline of 0 frames hides their sections and gives a
  // recording time of zero.
  player_->totalFrames = 0;
  EXPECT_EQ(Build(), kPageStart + Heading("[Clip]") + Row("Recording date :", "2026/03/04 05:06:07") +
                         Row("Recording time :", "00:00:00") + kPageEnd);
  player_->totalFrames = 300;
  // With the date gone the row stays and its value is empty, unlike the comment row, which
  // disappears.
  source_->recordStartTime.reset();
  const std::string page = Build();
  EXPECT_EQ(page.find("File name :</td>"), std::string::npos);
  EXPECT_NE(page.find(Row("Recording date :", "")), std::string::npos) << "an unknown date is left empty";
  // The first and the last find meet at the same place when the heading occurs once.
  EXPECT_EQ(page.find("[File]"), page.rfind("[File]")) << "a file without a path has no section";
}

// The reader has no video info, so there is no frame rate to work out a duration with and no video
// row on the page.
TEST_F(ClipInfoPageTest, AnAudioOnlyFileTakesItsDurationFromTheSamples) {
  auto reader = FakeFileReader::Create(L"/m/voice.wav");
  ASSERT_EQ(CreateRovaAudioInfo(reader->audio.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->audio->SetSamplesPerSec(48000);
  reader->audio->SetChannels(1);
  reader->audio->SetBitsPerSample(24);
  ASSERT_EQ(CreateRovaAudioStreamInfo(reader->audioStream.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->audioStream->SetFormatCode(RovaAudio_Pcm);
  // PCM's rate follows from its format: 48000 Hz * 24 bits * 1 channel = 1152000, shown as 1152
  // kbps.
  reader->audioStream->SetBitrate(1152000);
  reader->streamFormat = {RovaVideo_None, RovaAudio_Pcm, RovaContainer_Wave};
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The extra 100 samples are a fraction of a
  // second: they count in the sample row but not in the duration 01:02:05.
  reader->audioLength = 48000LL * 3725 + 100;
  AddFile(reader);
  // The recording time in ClipRows stays at 10 seconds, since it belongs to the timeline and not
  // to this file.
  EXPECT_EQ(Build(), kPageStart + ClipRows() + FileHeading() + Row("File name :", "voice.wav") +
                         Row("File duration :", "01:02:05") + Row("Sample count :", "178800100") +
                         Row("Container :", "WAVE") + Row("Audio format :", "PCM") +
                         Row("Audio bitrate :", "1152 kbps") + Row("Audio channels :", "1") +
                         Row("Sampling rate :", "48000 Hz") + Row("Audio bits :", "24 bit") + kPageEnd);
}

// The expected page has no rows for frame count, bitrate, frame rate, field order, colour format
// or range, although the reader does give a frame rate and a frame count.
TEST_F(ClipInfoPageTest, AStillFileShowsItsSizeAndColoursButNoMotionRows) {
  auto reader = FakeFileReader::Create(L"/m/still.png");
  ASSERT_EQ(CreateRovaVideoInfo(reader->video.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->video->SetSize(RovaMakePair(640, 480));
  ASSERT_EQ(reader->video->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  reader->video->SetFrameRate(RovaMakePair(30, 1));
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  ASSERT_EQ(CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Code 22 stands apart from the run of lower codes and is shown as EBU Tech. 3213-E.
  colour->SetColorPrimaries(22);
  reader->video->SetColorDescriptionInfo(colour.Get());
  ASSERT_EQ(CreateRovaVideoStreamInfo(reader->videoStream.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->videoStream->SetFormatCode(RovaVideo_Png);
  // For a still a rate of 0 leaves the bitrate row out; for the movie in the next test it reads as
  // Unknown.
  reader->videoStream->SetBitrate(0);
  reader->streamFormat = {RovaVideo_Png, RovaAudio_None, RovaContainer_Still};
  // 90 frames at 30/1 make the 3 seconds of the duration row. The count itself gets no row.
  reader->totalFrames = 90;
  AddFile(reader);
  EXPECT_EQ(Build(), kPageStart + ClipRows() + FileHeading() + Row("File name :", "still.png") +
                         Row("File duration :", "00:00:03") + Row("Container :", "Still File") +
                         Row("Video format :", "PNG") + Row("Frame size :", "640 x 480 ( 4 : 3 )") +
                         Row("Color space :", "EBU Tech. 3213-E") + kPageEnd);
}

// A value the page cannot name keeps its row and reads as Unknown, so the reader of the page can
// tell it from a row that does not apply.
TEST_F(ClipInfoPageTest, UnknownCodesAndMissingRatesReadAsUnknown) {
  auto reader = MovieReader(L"/m/odd.xyz");
  // The format codes lie outside the name tables, and the rates of 0 stand for missing ones.
  reader->videoStream->SetFormatCode(0x10000100);
  reader->videoStream->SetBitrate(0);
  reader->audioStream->SetFormatCode(0x2000000A);
  reader->audioStream->SetBitrate(0);
  reader->video->SetFieldOrder(-1);
  reader->video->SetChromaFormat(-1);
  // A bit depth of 9 has no name. Chroma format and depth share one row, so with both unnamed it
  // reads "Unknown Unknown".
  reader->video->SetBitDepth(9);
  // A container that has a constant of its own but no name on the page.
  reader->streamFormat.container = RovaContainer_Ogg;
  AddFile(reader);
  const std::string page = Build();
  // Rows are looked up one by one because the rest of the movie's page is unchanged and covered by
  // the golden test.
  for (const std::string& row :
       {Row("Container :", "Unknown"), Row("Video format :", "Unknown"), Row("Video bitrate :", "Unknown"),
        Row("Field order :", "Unknown"), Row("Color format :", "Unknown Unknown"), Row("Audio format :", "Unknown"),
        Row("Audio bitrate :", "Unknown")})
    EXPECT_NE(page.find(row), std::string::npos) << row;
}

// One golden patient section: the switches to set, the birth date to store and the rows expected,
// in page order. The values in rows are already escaped. hideEmpty turns on feature 47, and
// ageAtRecordDate picks the content's start over today as the date the age is counted to.
struct MedicalCase {
  const char* name;
  bool hideEmpty;
  bool masks;
  bool ageAtRecordDate;
  SYSTEMTIME birth;
  std::vector<std::pair<std::string, std::string>> rows;
};

// Collects the cases first and then runs them through one loop that sets each switch anew, so that
// nothing carries over from one case to the next.
TEST_F(ClipInfoPageTest, GoldenPatientSectionsUnderTheFeaturesMasksAndAgeRules) {
  // Born on 1980/05/20. This birthday has passed on 2026/12/19, which gives 46, but not yet on
  // 2026/03/04, which gives 45. The two cases that use it thereby show which date was taken.
  const SYSTEMTIME born{1980, 5, 0, 20, 0, 0, 0, 0};
  // 1900/01/01 counts as no birth date. It is shown as dashes, with an empty age, and not as an
  // age of over 100 years.
  const SYSTEMTIME unset{1900, 1, 1, 1, 0, 0, 0, 0};
  // 2026/12/20 is one day after the fixed today and months after the content's start, so no age
  // can be given for either date.
  const SYSTEMTIME future{2026, 12, 5, 20, 0, 0, 0, 0};
  std::vector<MedicalCase> cases;
  // Everything written, empty values too; the age up to today (2026/12/19).
  {
    // With feature 47 off a row is written for each field, filled or not. MedicalSpec leaves the
    // phonetic name and the department empty, and MakeContent never sets the order or the surgery
    // fields.
    MedicalCase all{"plain", false, false, false, born, {}};
    all.rows = {{"Patient ID :", "P-001"},
                {"Patient name (Phonetic Name) :", ""},
                {"Patient name :", "Yamada &lt;Taro&gt;"},
                {"Gender :", "Female"},
                {"Date of birth :", "1980/05/20"},
                {"Age :", "46"},
                {"Clinical department :", ""},
                {"Order ID :", ""},
                {"Diagnosis :", "Appendicitis"},
                {"Surgical item :", ""},
                {"Surgical site :", ""},
                {"Surgery type :", ""}};
    all.rows.emplace_back("Surgeon 1 :", "Dr. O&#39;Neil");
    // Surgeons, anesthesiologists and notes have five numbered rows each. The content holds one
    // surgeon and one note, so the remaining rows are empty.
    for (int i = 2; i <= 5; ++i) all.rows.emplace_back("Surgeon " + std::to_string(i) + " :", "");
    for (int i = 1; i <= 5; ++i) all.rows.emplace_back("Anesthesiologist " + std::to_string(i) + " :", "");
    all.rows.emplace_back("Operating room :", "OR &quot;3&quot;");
    all.rows.emplace_back("Notes 1 :", "note &amp; more");
    for (int i = 2; i <= 5; ++i) all.rows.emplace_back("Notes " + std::to_string(i) + " :", "");
    cases.push_back(all);
  }
  // Empty optional rows left out; the age at the content's start (2026/03/04).
  cases.push_back({"hidden empty rows",
                   true,
                   false,
                   true,
                   born,
                   {{"Patient ID :", "P-001"},
                    {"Patient name :", "Yamada &lt;Taro&gt;"},
                    {"Gender :", "Female"},
                    {"Date of birth :", "1980/05/20"},
                    {"Age :", "45"},
                    {"Diagnosis :", "Appendicitis"},
                    {"Surgeon 1 :", "Dr. O&#39;Neil"},
                    {"Operating room :", "OR &quot;3&quot;"},
                    {"Notes 1 :", "note &amp; more"}}});
  // Masked names and surgeons: all rows of a masked group, empty or not, read as asterisks.
  {
    // Empty rows are hidden here too, but the mask wins: the empty phonetic name still gets its
    // row of asterisks. Masking the birth date also masks the age, which would otherwise give the
    // year away.
    MedicalCase masked{"masked", true, true, false, born, {}};
    masked.rows = {{"Patient ID :", "P-001"},       {"Patient name (Phonetic Name) :", "********"},
                   {"Patient name :", "********"},  {"Gender :", "Female"},
                   {"Date of birth :", "********"}, {"Age :", "********"},
                   {"Diagnosis :", "Appendicitis"}};
    // Five masked rows for one surgeon, so the page does not reveal how many there were. The
    // anesthesiologists are not masked, and their empty rows stay hidden.
    for (int i = 1; i <= 5; ++i) masked.rows.emplace_back("Surgeon " + std::to_string(i) + " :", "********");
    masked.rows.emplace_back("Operating room :", "OR &quot;3&quot;");
    masked.rows.emplace_back("Notes 1 :", "note &amp; more");
    cases.push_back(masked);
  }
  // The birth date and the age keep their rows although empty rows are hidden; hiding touches the
  // optional ones.
  cases.push_back({"the unset birth date",
                   true,
                   false,
                   false,
                   unset,
                   {{"Patient ID :", "P-001"},
                    {"Patient name :", "Yamada &lt;Taro&gt;"},
                    {"Gender :", "Female"},
                    {"Date of birth :", "----/--/--"},
                    {"Age :", ""},
                    {"Diagnosis :", "Appendicitis"},
                    {"Surgeon 1 :", "Dr. O&#39;Neil"},
                    {"Operating room :", "OR &quot;3&quot;"},
                    {"Notes 1 :", "note &amp; more"}}});
  // The date is shown as stored and just the age is left empty, so a negative age never appears.
  cases.push_back({"a birth after the reference date",
                   true,
                   false,
                   true,
                   future,
                   {{"Patient ID :", "P-001"},
                    {"Patient name :", "Yamada &lt;Taro&gt;"},
                    {"Gender :", "Female"},
                    {"Date of birth :", "2026/12/20"},
                    {"Age :", ""},
                    {"Diagnosis :", "Appendicitis"},
                    {"Surgeon 1 :", "Dr. O&#39;Neil"},
                    {"Operating room :", "OR &quot;3&quot;"},
                    {"Notes 1 :", "note &amp; more"}}});
  for (const MedicalCase& c : cases) {
    SCOPED_TRACE(c.name);
    MedicalSpec spec;
    spec.birth = c.birth;
    // Replaces the content of the case before, along with its birth date.
    MakeContent(spec);
    // Assigning the whole set also removes the feature 47 that an earlier case may have inserted.
    product_->playerFeatures = {46};
    if (c.hideEmpty) product_->playerFeatures.insert(47);
    services_->maskUsed = c.masks ? TRUE : FALSE;
    // The columns are listed in the unmasked cases as well. Their plain values show that the
    // columns have no effect while maskUsed is FALSE.
    services_->maskedColumns = {18, 20, 27};
    inputs_.medicalMask = services_.Get();
    // The settings object lives through the whole loop, so the value is written for both outcomes
    // and not just when it is on.
    ASSERT_EQ(settings_->SetIsAgeAtRecordDate(c.ageAtRecordDate ? 1 : 0), S_OK);
    std::string rows;
    for (const auto& [label, value] : c.rows) rows += Row(label, value);
    const std::string page = Build();
    // No file was added to the track, so the page ends right after the patient rows.
    EXPECT_EQ(page, kPageStart + ClipRows() + rows + kPageEnd);
    ExpectParses(page);
    if (c.masks) {
      EXPECT_EQ(page.find("Yamada"), std::string::npos) << "a masked value never reaches the page";
    }
  }
}

TEST_F(ClipInfoPageTest, ThePatientSectionNeedsItsFeatureAndMedicalData) {
  // The medical data is there from the start, so its absence from the first page is due to the
  // feature alone.
  MakeContent(MedicalSpec{});
  EXPECT_EQ(Build().find("Patient ID :"), std::string::npos) << "feature 46 off";
  product_->playerFeatures = {46};
  EXPECT_NE(Build().find("Patient ID :"), std::string::npos);
  // Now the feature is on and the data is gone. The whole page is compared, to show that not even
  // a part of the section remains.
  source_->contentParser.Reset();
  EXPECT_EQ(Build(), kPageStart + ClipRows() + kPageEnd) << "a plain movie has no patient section";
}

// Checks one name function against a table of codes and names. Callers give the code type
// explicitly, because it cannot be deduced from a braced table. A failure prints the code in hex,
// the way the format tables are written.
template <typename Code>
void ExpectNames(std::wstring (*name)(Code), const std::vector<std::pair<Code, std::wstring>>& table) {
  for (const auto& [code, expected] : table) EXPECT_EQ(name(code), expected) << std::hex << code;
}

// The tables pin down the names as shown to the user and include codes next to the known ranges,
// so an entry added or shifted in a name function shows up here.
TEST(ClipInfoNamesTest, EveryTableRowAndUnknownCodes) {
  // Container codes come in two runs. 0x40000000 lies just before the first, 0x4000000D just after
  // it and 0x40001003 just after the second.
  ExpectNames<UINT>(&ContainerName, {{0x40000001, L"MPEG PS"},
                                     {0x40000002, L"MPEG TS"},
                                     {0x40000003, L"MP4"},
                                     {0x40000004, L"AVI"},
                                     {0x40000005, L"Windows Media"},
                                     {0x40000006, L"MXF"},
                                     {0x40000007, L"MOV"},
                                     {0x40000008, L"DVD ISO"},
                                     {0x40000009, L"m3u8"},
                                     {0x4000000A, L"Still File"},
                                     {0x4000000B, L"Matroska Video File"},
                                     {0x4000000C, L"Webm"},
                                     {0x40001001, L"WAVE"},
                                     {0x40001002, L"MPEG Audio"},
                                     {0x40000000, L"Unknown"},
                                     {0x4000000D, L"Unknown"},
                                     {0x40001003, L"Unknown"}});
  // Several codes may share a name: 0x1000000A, 0x1000000C and 0x1000000E are all Apple ProRes.
  // The still picture formats form a run of their own from 0x10001001, and 0x10001007 is the first
  // code past it.
  ExpectNames<UINT>(&VideoFormatName, {{0x10000001, L"MPEG Video"},
                                       {0x10000002, L"H.264"},
                                       {0x10000003, L"DV"},
                                       {0x10000004, L"Windows Media Video"},
                                       {0x10000005, L"GrassValley DV"},
                                       {0x10000006, L"GrassValley HQ"},
                                       {0x10000007, L"GrassValley Lossless"},
                                       {0x10000008, L"Uncompress"},
                                       {0x10000009, L"Motion JPEG"},
                                       {0x1000000A, L"Apple ProRes"},
                                       {0x1000000C, L"Apple ProRes"},
                                       {0x1000000E, L"Apple ProRes"},
                                       {0x1000000F, L"DVCPRO50"},
                                       {0x10000010, L"DVCPRO HD"},
                                       {0x10000011, L"XDCAM HD"},
                                       {0x10000012, L"GrassValley HQX"},
                                       {0x10000013, L"MPEG4"},
                                       {0x10000014, L"QuickTime Video"},
                                       {0x10000015, L"HEVC"},
                                       {0x10000016, L"VP8"},
                                       {0x10000017, L"VP9"},
                                       {0x10000018, L"AV1"},
                                       {0x10000019, L"VVC"},
                                       {0x10001001, L"Bitmap"},
                                       {0x10001002, L"JPEG"},
                                       {0x10001003, L"PNG"},
                                       {0x10001004, L"GIF"},
                                       {0x10001005, L"TIFF"},
                                       {0x10001006, L"JPEG2000"},
                                       {0x10001007, L"Unknown"},
                                       {0x10000000, L"Unknown"}});
  // 0x20000009 is the first code after the last known one.
  ExpectNames<UINT>(&AudioFormatName, {{0x20000001, L"MPEG Audio"},
                                       {0x20000002, L"AAC"},
                                       {0x20000003, L"AC3"},
                                       {0x20000004, L"PCM"},
                                       {0x20000005, L"Windows Media Audio"},
                                       {0x20000006, L"Apple Lossless"},
                                       {0x20000007, L"QuickTime Audio"},
                                       {0x20000008, L"Opus"},
                                       {0x20000009, L"Unknown"}});
  // Here 0 is a real format, 4:0:0, so an unknown format needs a value outside 0 to 7. The table
  // tries both sides, -1 and 8.
  ExpectNames<INT>(&ChromaFormatName, {{0, L"4:0:0"},
                                       {1, L"4:2:0"},
                                       {2, L"4:2:2"},
                                       {3, L"4:4:4"},
                                       {4, L"2:1:1"},
                                       {5, L"4:1:0"},
                                       {6, L"4:1:1"},
                                       {7, L"8:1:0"},
                                       {-1, L"Unknown"},
                                       {8, L"Unknown"}});
  // The value is the depth itself and not an index, so a number between two known depths, such as
  // 9, has no name.
  ExpectNames<INT>(&BitDepthName,
                   {{8, L"8bit"}, {10, L"10bit"}, {12, L"12bit"}, {16, L"16bit"}, {9, L"Unknown"}, {0, L"Unknown"}});
  // Code 2 is a known answer, Unspecified, and differs from the Unknown of codes without a name
  // such as 0, 3 and 13. Code 22 follows after a gap.
  ExpectNames<INT>(&ColorPrimariesName, {{0, L"Unknown"},
                                         {1, L"BT.709"},
                                         {2, L"Unspecified"},
                                         {3, L"Unknown"},
                                         {4, L"BT.470 System M"},
                                         {5, L"BT.470 System B, G"},
                                         {6, L"SMPTE 170M"},
                                         {7, L"SMPTE 240M"},
                                         {8, L"Generic Film"},
                                         {9, L"BT.2020"},
                                         {10, L"SMPTE ST 428-1"},
                                         {11, L"SMPTE ST 428-2"},
                                         {12, L"SMPTE EG 432-1"},
                                         {13, L"Unknown"},
                                         {22, L"EBU Tech. 3213-E"},
                                         {-1, L"Unknown"}});
  // Codes 1 to 7 share their names with the primaries where listed, but the tables part from 8 on.
  // Code 22, known as a primary, is Unknown here.
  ExpectNames<INT>(&TransferCharacteristicsName, {{0, L"Unknown"},
                                                  {1, L"BT.709"},
                                                  {2, L"Unspecified"},
                                                  {4, L"BT.470 System M"},
                                                  {5, L"BT.470 System B, G"},
                                                  {6, L"SMPTE 170M"},
                                                  {7, L"SMPTE 240M"},
                                                  {8, L"Linear"},
                                                  {9, L"Logarithmic 100:1"},
                                                  {10, L"Logarithmic 100*SQRT(10):1"},
                                                  {11, L"IEC 61966-2-4"},
                                                  {12, L"BT.1361"},
                                                  {13, L"IEC 61966-2-1"},
                                                  {14, L"BT.2020 10bit"},
                                                  {15, L"BT.2020 12bit"},
                                                  {16, L"BT.2020 PQ"},
                                                  {17, L"SMPTE ST 428-1"},
                                                  {18, L"BT.2020 HLG"},
                                                  {22, L"Unknown"}});
  // Unlike in the two tables before, 0 has a name here, the identity matrix. Code 14 is the last
  // known one, so 15 reads as Unknown.
  ExpectNames<INT>(&MatrixCoefficientsName, {{0, L"The Identity Matrix"},
                                             {1, L"BT.709"},
                                             {2, L"Unspecified"},
                                             {3, L"Unknown"},
                                             {4, L"FCC"},
                                             {5, L"BT.470 System B, G"},
                                             {6, L"SMPTE 170M"},
                                             {7, L"SMPTE 240M"},
                                             {8, L"YCgCo"},
                                             {9, L"BT.2020 Non-Constant"},
                                             {10, L"BT.2020 Constant"},
                                             {11, L"SMPTE ST 2085"},
                                             {12, L"Chromaticity-Derived Non-Constant"},
                                             {13, L"Chromaticity-Derived Constant"},
                                             {14, L"BT.2100 ICtCp"},
                                             {15, L"Unknown"}});
}

}  // namespace
