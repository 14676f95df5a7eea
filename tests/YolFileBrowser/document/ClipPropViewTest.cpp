// The clip information page: golden UTF-8 bytes for a clip with full
// medical and DICOM data, the masks, the rows left out when empty, the
// page limit's note, escaping, the identity that decides a rebuild, and a
// screenshot of the pane.

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

#include "SettingsFixture.h"
#include "SortFixtureClips.h"
#include "YolClipDicomInfo.h"
#include "YolFileBrowser/document/CClipPropView.h"
#include "YolFileBrowser/document/ClipInfoPage.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "common/clips/CClipDicomInfo.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// The page is compared byte for byte, so a change in the markup the view writes has to be repeated
// in these constants and in Row.
constexpr const char* kHead =
    "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
    "\"http://www.w3.org/TR/html4/strict.dtd\"><html lang=\"en\"><head><title>Clip Information</title>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
    "<body bgcolor=\"#434343\" text=\"#ffffff\" link=\"#0000ff\" vlink=\"#800080\" alink=\"#ff0000\">";
constexpr const char* kTail = "</body></html>";
constexpr const char* kTableStart = "<table border=\"1\" frame=\"void\" rules=\"none\"><tbody>";
constexpr const char* kTableEnd = "</tbody></table>";
constexpr const char* kSeparator = "<br><hr color=\"#ffffff\"><br>";

// The label must already be escaped by the caller, and the separator is added here. Cells have no
// end tag, which HTML 4.01 permits because the next cell or the end of the row closes them.
std::string Row(const std::string& label, const std::string& value) {
  return "<tr><td width=\"200\">" + label + " :  <td style=\"word-break: break-all;\">" + value + "</tr>";
}

// The search goes on behind each match, so overlapping matches count once: "aa" occurs once in
// "aaa". The part must not be empty, or the position would never advance.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The contrast ratio of two colours as the web's accessibility rules reckon it.
double Contrast(const QColor& a, const QColor& b) {
  // Each channel is made linear before the weights are applied, because stored colour values do
  // not grow in proportion to light. The weights add up to 1, so white has luminance 1 and black
  // 0.
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double channel) {
      return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
  };
  const double lighter = std::max(luminance(a), luminance(b));
  const double darker = std::min(luminance(a), luminance(b));
  // Dividing the lighter by the darker makes the order of the arguments irrelevant. The added 0.05
  // keeps black from dividing by zero; white on black gives 1.05 / 0.05 = 21, the highest ratio.
  return (lighter + 0.05) / (darker + 0.05);
}

std::vector<QTextTable*> TablesOf(QTextFrame& frame) {
  std::vector<QTextTable*> tables;
  for (QTextFrame* child : frame.childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
    // childFrames returns direct children only, so the recursion is what finds a table nested in
    // another frame or table.
    const std::vector<QTextTable*> inner = TablesOf(*child);
    tables.insert(tables.end(), inner.begin(), inner.end());
  }
  return tables;
}

class ClipPropViewTest : public SettingsFixture {
 protected:
  ClipPropViewTest() {
    // Tests change this set after the view has been initialised and expect the next page to follow
    // it, so the view has to ask the product whenever it builds a page.
    product_->browserFeatures = {0, 4, 16};
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), table_.ReleaseAndGetAddressOf()), S_OK);
    view_.resize(500, 400);
    view_.Initialize(20, table_.Get(), product_.Get(), settings_, &frame_);
    // The third value of a SYSTEMTIME is the day of the week, so this is 10 March 2024. The
    // patient, born on 29 February 1980, is 44 both on this day and at the recording the day
    // before.
    view_.today = [] { return SYSTEMTIME{2024, 3, 0, 10, 0, 0, 0, 0}; };
  }

  static SortClipSpec FullSpec() {
    SortClipSpec spec;
    // Holds all five characters that have to be escaped in HTML.
    spec.title = L"A & \"B\" 'C' <D>";
    spec.path = L"/recordings/a.hdx";
    spec.duration = 3725;
    spec.recordDate = Date(2024, 3, 9, 8, 7, 6);
    spec.channelMovies = {2, 1};
    spec.chapters = 2;
    spec.presets = {L"Endoscopy", L"Ward 3"};
    spec.fileSize = 1536;
    spec.comment = L"ok";
    spec.medicalTexts = L"m";
    spec.sex = 2;
    spec.dateOfBirth = Date(1980, 2, 29);
    return spec;
  }
  static ComPtr<IYolClipInfo> WithDicom(ComPtr<IYolClipInfo> clip, int steps) {
    ComPtr<IYolClipDicomInfo> dicom;
    EXPECT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(dicom->SetStudyInstanceUID(L"1.2.840"), S_OK);
    EXPECT_EQ(dicom->SetPatientName(L"ITO^HANA"), S_OK);
    // Each pass creates its own sequence object. With steps at 0 the clip has DICOM data but no
    // procedure step.
    for (int i = 0; i < steps; ++i) {
      ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
      EXPECT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
      EXPECT_EQ(step->SetModality(L"ES"), S_OK);
      EXPECT_EQ(step->SetScheduledPerformingPhysicianName(L"Dr. O'Neil"), S_OK);
      EXPECT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
    }
    // Attached only when filled, so the result does not depend on whether the clip copies the data
    // or keeps the pointer.
    QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetDicomInfo(dicom.Get());
    return clip;
  }
  // The rows of FullSpec with the medical text m everywhere and no mask.
  static std::string FullRows(const std::string& medical) {
    // The values follow from FullSpec: 3725 seconds are 01:02:05, channels with 2 and 1 movies
    // make 3 video files, and 1536 bytes are 1.5 KB, shown as 2 KB. The Tag row is expected
    // although its value is empty.
    std::string rows = Row("Title", "A &amp; &quot;B&quot; &#39;C&#39; &lt;D&gt;") +
                       Row("Recording date", "2024/03/09 08:07:06") + Row("Recording time", "01:02:05") +
                       Row("Chapter", "2") + Row("Additional still images", "None") +
                       Row("Number of video files", "3") + Row("Preset", "Endoscopy, Ward 3") + Row("Comments", "ok") +
                       Row("Path", "/recordings/a.hdx") + Row("File size", "2 KB") +
                       Row("Registration date", "----/--/-- --:--:--") + Row("Tag", "") + Row("Patient ID", medical) +
                       Row("Patient name (Phonetic Name)", medical) + Row("Patient name", medical);
    // These three fields are formatted from a number or a date, so the plain argument does not fit
    // them. Any argument other than "m" is taken to be the mask and replaces the formatted value.
    rows += Row("Gender", medical == "m" ? "Female" : medical) +
            Row("Date of birth", medical == "m" ? "1980/02/29" : medical) + Row("Age", medical == "m" ? "44" : medical);
    for (const char* label : {"Clinical department",
                              "Order ID",
                              "Diagnosis",
                              "Surgical item",
                              "Surgical site",
                              "Surgery type",
                              "Surgeon 1",
                              "Surgeon 2",
                              "Surgeon 3",
                              "Surgeon 4",
                              "Surgeon 5",
                              "Anesthesiologist 1",
                              "Anesthesiologist 2",
                              "Anesthesiologist 3",
                              "Anesthesiologist 4",
                              "Anesthesiologist 5",
                              "Operating room",
                              "Note 1",
                              "Note 2",
                              "Note 3",
                              "Note 4",
                              "Note 5"})
      rows += Row(label, medical);
    return rows;
  }
  static std::string DicomRows(const std::string& modality, const std::string& physician, const std::string& uid,
                               const std::string& name) {
    // Describes data with exactly one procedure step: the first two rows belong to the step and
    // the last two to the data as a whole. Apostrophes in the labels are escaped just as in the
    // values.
    return "<tr><td><br></tr><tr><td><b>[DICOM Information]</b></td></tr>" + Row("Modality", modality) +
           Row("Scheduled Performing Physician&#39;s Name", physician) + Row("Study Instance UID", uid) +
           Row("Patient&#39;s Name", name);
  }
  // The font element is there even around an empty body, which is the page of an empty selection.
  std::string Page(const std::string& body) const {
    return std::string(kHead) + "<font face=\"Segoe UI\" size=\"2\">" + body + "</font>" + kTail;
  }

  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<IYolColumnTable> table_;
  // Declared before frame_, which records into it, and both before view_, which is given the
  // address of frame_. Members are destroyed in reverse order, so the view goes first and never
  // outlives its message target.
  std::vector<RecordedMessage> frameLog_;
  MessageRecorder frame_{frameLog_};
  CClipPropView view_;
};

}  // namespace

TEST(ClipInfoPageTest, EscapingReplacesEachCharacterOnce) {
  // An entity already present in the input is plain text, so its ampersand is escaped too. The
  // ampersands that escaping itself produces must not be escaped a second time.
  EXPECT_EQ(EscapeHtml(L"a & \"b\" 'c' <d> &amp;"), L"a &amp; &quot;b&quot; &#39;c&#39; &lt;d&gt; &amp;amp;");
  EXPECT_EQ(EscapeHtml(L""), L"");
  EXPECT_EQ(EscapeHtml(L"\u00e9\u30A4"), L"\u00e9\u30A4");
}

TEST(ClipInfoPageTest, TheCrcIsMostSignificantBitFirstWithoutInversion) {
  // CRC-32/MPEG-2 with initial value 0 instead of all ones: "123456789" gives 0x89A1897F.
  const char check[] = "123456789";
  EXPECT_EQ(Crc32Msb(check, 9), 0x89A1897Fu);
  // With no bytes to process the initial value comes back, and nothing is inverted at the end to
  // change it.
  EXPECT_EQ(Crc32Msb(check, 0), 0u);
}

TEST_F(ClipPropViewTest, GoldenPageForAClipWithFullMedicalAndDicomData) {
  const ClipList clips = {WithDicom(MakeSortClip(FullSpec()), 1)};
  // FALSE means that the page was built, TRUE that it was left as it stood because nothing had
  // changed.
  EXPECT_EQ(view_.ShowClipInformation(clips, FALSE), FALSE);
  EXPECT_EQ(view_.Page(), Page(std::string(kTableStart) + FullRows("m") +
                               DicomRows("ES", "Dr. O&#39;Neil", "1.2.840", "ITO^HANA") + kTableEnd));
  SaveScreenshot(view_);
  EXPECT_NE(view_.toPlainText().indexOf(QStringLiteral("Dr. O'Neil")), -1) << "the pane shows the page";
  // Lets pending events run first, so the message may be posted instead of arriving before
  // ShowClipInformation returns.
  QCoreApplication::processEvents();
  ASSERT_FALSE(frameLog_.empty());
  EXPECT_EQ(frameLog_.back().message, WM_CLIP_INFO_PAGE_LOADED);
}

TEST_F(ClipPropViewTest, TheTextIsReadableOnTheDarkPageAndNoCellHasABox) {
  const ClipList clips = {WithDicom(MakeSortClip(FullSpec()), 1), MakeSortClip(FullSpec())};
  view_.ShowClipInformation(clips, FALSE);
  QTextDocument& document = *view_.document();
  const QBrush pageBrush = document.rootFrame()->frameFormat().background();
  // A document without a background brush of its own is painted with the widget's palette, so the
  // colour is taken from whichever of the two applies. The text colour below is found in the same
  // way.
  const QColor page = pageBrush.style() != Qt::NoBrush ? pageBrush.color() : view_.palette().color(QPalette::Base);
  EXPECT_EQ(page, QColor(0x43, 0x43, 0x43));
  int fragments = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Blank fragments show no glyphs, so their colour does not matter and they must not add to
      // the count.
      if (fragment.text().trimmed().isEmpty()) continue;
      const QBrush brush = fragment.charFormat().foreground();
      const QColor text = brush.style() != Qt::NoBrush ? brush.color() : view_.palette().color(QPalette::Text);
      // 7 is the ratio that the strictest accessibility level asks for normal text. White on the
      // page's grey reaches about 9.9.
      EXPECT_GE(Contrast(text, page), 7.0) << fragment.text().toStdString() << " in " << text.name().toStdString();
      ++fragments;
    }
  // Keeps the loop from passing for want of text: an empty document would have no fragment to fail
  // on.
  EXPECT_GT(fragments, 20);

  const std::vector<QTextTable*> tables = TablesOf(*document.rootFrame());
  ASSERT_EQ(tables.size(), 2u) << "one table for each clip";
  for (QTextTable* table : tables) {
    // The markup asks for a border of 1 together with attributes that hide it. The format is
    // examined because it decides what Qt paints, whatever the markup says.
    const QTextTableFormat format = table->format();
    EXPECT_TRUE(format.border() == 0 || format.borderStyle() == QTextFrameFormat::BorderStyle_None)
        << "border " << format.border();
  }
  SaveScreenshot(view_);
}

TEST_F(ClipPropViewTest, MasksShowAsterisksAndTheSkipFlagDropsEmptyRows) {
  settings_->SetUseMedicalInfoMask(1);
  // The age has no id of its own in this list, yet its row is expected masked with the others. The
  // column masks stay set when the switch goes off below, so that step tests the switch alone.
  for (const INT column : {16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 62, 63, 70, 74})
    settings_->SetMedicalInfoMask(column, 1);
  const ClipList clips = {WithDicom(MakeSortClip(FullSpec()), 1)};
  view_.ShowClipInformation(clips, FALSE);
  EXPECT_EQ(view_.Page(), Page(std::string(kTableStart) + FullRows("********") +
                               DicomRows("********", "********", "********", "********") + kTableEnd));

  // Without the mask switch no value is masked.
  settings_->SetUseMedicalInfoMask(0);
  // The clips are the same as before, so TRUE is passed to force a new page under the changed
  // setting.
  view_.ShowClipInformation(clips, TRUE);
  EXPECT_EQ(Occurrences(view_.Page(), "********"), 0u);

  // Empty optional rows go; patient ID, name, sex, birth date and age stay even when empty.
  SortClipSpec sparse = FullSpec();
  sparse.medicalTexts = L"";
  // Sex 0 and a missing birth date have display texts of their own, Unknown and dashes, while the
  // age has nothing to be reckoned from and stays empty.
  sparse.sex = 0;
  sparse.dateOfBirth.reset();
  view_.ShowClipInformation({MakeSortClip(sparse)}, TRUE);
  const std::string& page = view_.Page();
  EXPECT_NE(page.find(Row("Patient ID", "")), std::string::npos);
  EXPECT_NE(page.find(Row("Patient name", "")), std::string::npos);
  EXPECT_NE(page.find(Row("Gender", "Unknown")), std::string::npos);
  EXPECT_NE(page.find(Row("Date of birth", "----/--/--")), std::string::npos);
  EXPECT_NE(page.find(Row("Age", "")), std::string::npos);
  EXPECT_EQ(page.find("Surgeon 2"), std::string::npos);
  EXPECT_EQ(page.find("Phonetic"), std::string::npos);
  EXPECT_EQ(page.find("[DICOM Information]"), std::string::npos) << "no DICOM data, no heading";

  // Without the skip flag every row is written.
  product_->browserFeatures = {0, 4};
  // The clip is as sparse as before; only feature 16 has been taken away, so that feature is what
  // lets empty rows be dropped.
  view_.ShowClipInformation({MakeSortClip(sparse)}, TRUE);
  EXPECT_NE(view_.Page().find(Row("Surgeon 2", "")), std::string::npos);
}

TEST_F(ClipPropViewTest, TwoStepsRepeatTheirRowsUnderOneHeading) {
  view_.ShowClipInformation({WithDicom(MakeSortClip(FullSpec()), 2)}, FALSE);
  EXPECT_EQ(Occurrences(view_.Page(), "[DICOM Information]"), 1u);
  // The modality belongs to a step and appears once for each, while the study identifier belongs
  // to the whole data and appears once.
  EXPECT_EQ(Occurrences(view_.Page(), Row("Modality", "ES")), 2u);
  EXPECT_EQ(Occurrences(view_.Page(), Row("Study Instance UID", "1.2.840")), 1u);
}

TEST_F(ClipPropViewTest, TheMedicalFeatureGatesMedicalAndDicomRows) {
  // Feature 4 is missing although the clip carries both kinds of data. "Patient" occurs in labels
  // of both groups, so one search covers the medical and the DICOM rows.
  product_->browserFeatures = {0, 16};
  view_.ShowClipInformation({WithDicom(MakeSortClip(FullSpec()), 1)}, FALSE);
  EXPECT_EQ(view_.Page().find("Patient"), std::string::npos);
  EXPECT_EQ(view_.Page().find("DICOM"), std::string::npos);
}

TEST_F(ClipPropViewTest, TwentyOneClipsShowTwentyAndTheNote) {
  ClipList clips;
  for (int i = 0; i < 21; ++i) {
    SortClipSpec spec;
    spec.title = L"clip";
    clips.push_back(MakeSortClip(spec));
  }
  view_.ShowClipInformation(clips, FALSE);
  const std::string& page = view_.Page();
  EXPECT_EQ(Occurrences(page, kTableStart), 20u);
  EXPECT_EQ(Occurrences(page, kSeparator), 20u) << "19 between tables, one before the note";
  // Only the end of the page is compared, since the counts above already cover the twenty tables.
  const std::string ending =
      std::string(kTableEnd) + kSeparator + "Clip information after 21 is omitted</font>" + kTail;
  EXPECT_EQ(page.substr(page.size() - ending.size()), ending);

  // An empty selection is a valid request and has to replace the previous page, leaving none of
  // the twenty tables behind.
  view_.ShowClipInformation({}, FALSE);
  EXPECT_EQ(view_.Page(), Page(""));
}

TEST_F(ClipPropViewTest, TheSameClipsLeaveThePageAndOtherClipsAtTheSameAddressesRebuildIt) {
  SortClipSpec spec = FullSpec();
  const ComPtr<IYolClipInfo> clip = MakeSortClip(spec);
  EXPECT_EQ(view_.ShowClipInformation({clip}, FALSE), FALSE);
  EXPECT_EQ(view_.ShowClipInformation({clip}, FALSE), TRUE) << "nothing changed";
  EXPECT_EQ(view_.ShowClipInformation({clip}, TRUE), FALSE) << "forced";

  // The same object now stands for another clip (a list reloaded into reused records).
  QueryAs<IYolClipInfoSetter>(clip.Get())->SetCheckSum(777);
  EXPECT_EQ(view_.ShowClipInformation({clip}, FALSE), FALSE);
  ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetProjectPath(L"/recordings/other.hdx"), S_OK);
  EXPECT_EQ(view_.ShowClipInformation({clip}, FALSE), FALSE);
  EXPECT_NE(view_.Page().find("/recordings/other.hdx"), std::string::npos);

  // A larger selection whose shown part is the same still rebuilds: its note changes.
  ClipList many(25, clip);
  EXPECT_EQ(view_.ShowClipInformation(many, FALSE), FALSE);
  // 25 and 26 copies show the same twenty tables, so the total number of clips has to be part of
  // the identity.
  many.push_back(clip);
  EXPECT_EQ(view_.ShowClipInformation(many, FALSE), FALSE);

  // Clears the remembered identity; without it the unchanged list of 26 clips would return TRUE.
  view_.InvalidatePage();
  EXPECT_EQ(view_.ShowClipInformation(many, FALSE), FALSE) << "the list was replaced";
}

TEST_F(ClipPropViewTest, TheBodyAloneAndTheContextMenu) {
  std::string body;
  EXPECT_EQ(view_.CreateInformationStream(&body, {MakeSortClip(FullSpec())}), S_OK);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(body.rfind("<font face=\"Segoe UI\" size=\"2\"><table", 0), 0u);
  EXPECT_EQ(body.find("<!DOCTYPE"), std::string::npos);
  EXPECT_EQ(view_.CreateInformationStream(nullptr, {}), E_POINTER);

  view_.ShowClipInformation({MakeSortClip(FullSpec())}, FALSE);
  // 57642 is offered without a selection as well; 57634 joins it once some text is selected.
  EXPECT_EQ(view_.ContextMenuCommands(), (std::vector<UINT>{57642}));
  view_.OnEditSelectAll();
  EXPECT_EQ(view_.ContextMenuCommands(), (std::vector<UINT>{57634, 57642}));
}

TEST_F(ClipPropViewTest, NothingOutsideIsLoadedAndNoLinkIsFollowed) {
  SortClipSpec spec = FullSpec();
  // Clip text can contain markup. It has to reach the page escaped, so that it is shown as typed
  // and never becomes an image or a link.
  spec.comment = L"<img src=\"file:///etc/passwd\"><a href=\"http://example.invalid/\">x</a>";
  view_.ShowClipInformation({MakeSortClip(spec)}, FALSE);
  EXPECT_EQ(view_.Page().find("<img"), std::string::npos) << "the comment is text";
  EXPECT_FALSE(view_.openLinks());
  EXPECT_FALSE(view_.openExternalLinks());
  // Calls the hook that a text document uses to fetch an image. An invalid result means that
  // nothing is loaded even for a local path that may exist on the test machine.
  EXPECT_FALSE(view_.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd"))).isValid());
}
