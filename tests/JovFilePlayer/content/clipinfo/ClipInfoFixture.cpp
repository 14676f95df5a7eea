/*
 * Builds a clip with known values and the pieces of HTML its information page must consist of. The
 * constructor wires the settings, product, source and player into one set of inputs; a test then
 * adds files or medical content, or changes the inputs, and builds the page. Since pages are
 * compared byte for byte, the values set here and the rows expected by the tests have to change
 * together.
 */
#include "ClipInfoFixture.h"

#include "ContentFiles.h"
#include "HdpContentAdditional.h"
#include "HdpContentMedical.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"

using platform::ComPtr;

// The literals join without spaces or line breaks, and a page must begin with exactly these bytes.
const std::string kPageStart =
    "<?xml version=\"1.0\"?>"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"
    "<html lang=\"en\"><head><title>Clip Information</title>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
    "<body bgcolor=\"#202020\" text=\"#f0f0f0\" link=\"#3250ff\" vlink=\"#800080\" alink=\"#ff0000\">"
    "<font face=\"Segoe UI\" size=\"2\"><table border=\"1\" frame=\"void\" rules=\"none\"><tbody>";
const std::string kPageEnd = "</tbody></table></font></body></html>";

// The cells are left unclosed, as HTML 4.01 allows and as the page does. Label and value go in as
// given, so a caller passes text that is already escaped.
std::string Row(const std::string& label, const std::string& value, const std::string& width) {
  return "<tr><td width=\"" + width + "\">" + label + "<td style=\"word-break: break-all;\">" + value + "</tr>";
}
std::string Heading(const std::string& text) { return "<tr><td><b>" + text + "</b></td></tr>"; }
std::string FileHeading() { return "<tr><td><br></tr>" + Heading("[File]"); }

// product_ is built from folder_, which is declared before it. The checks are EXPECT because
// googletest's ASSERT macros cannot be used in a constructor.
ClipInfoFixture::ClipInfoFixture() : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))) {
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
  EXPECT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // 300 frames at 30000/1001 last 10.01 seconds, which the page shows as 00:00:10.
  player_->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
  player_->totalFrames = 300;
  // The third field of SYSTEMTIME is the day of the week, so this is 2026/03/04 05:06:07.
  source_->recordStartTime = SYSTEMTIME{2026, 3, 3, 4, 5, 6, 7, 0};
  // The inputs hold plain pointers; the fixture's members own the objects and must outlive a
  // build.
  inputs_.product = product_.Get();
  inputs_.settings = settings_.Get();
  inputs_.source = source_.get();
  inputs_.player = player_.Get();
  // A fixed today, 2026/12/19, keeps the expected ages from changing with the calendar.
  inputs_.today = [] { return SYSTEMTIME{2026, 12, 6, 19, 0, 0, 0, 0}; };
}

ComPtr<FakeFileReader> ClipInfoFixture::MovieReader(const std::wstring& path) const {
  auto reader = FakeFileReader::Create(path);
  EXPECT_EQ(CreateRovaVideoInfo(reader->video.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->video->SetSize(RovaMakePair(1920, 1080));
  EXPECT_EQ(reader->video->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
  reader->video->SetFrameRate(RovaMakePair(30000, 1001));
  // The page names these codes: field order 2 is Progressive, chroma format 1 is 4:2:0, the colour
  // codes of 1 below are BT.709 and range 0 is Limited.
  reader->video->SetFieldOrder(2);
  reader->video->SetChromaFormat(1);
  reader->video->SetBitDepth(8);
  ComPtr<IRovaVideoColorDescriptionInfo> colour;
  EXPECT_EQ(CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), nullptr), S_OK);
  colour->SetColorPrimaries(1);
  colour->SetTransferCharacteristics(1);
  colour->SetMatrixCoefficients(1);
  reader->video->SetColorDescriptionInfo(colour.Get());
  ComPtr<IRovaVideoRangeInfo> range;
  EXPECT_EQ(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr), S_OK);
  range->SetRange(0);
  reader->video->SetRangeInfo(range.Get());
  EXPECT_EQ(CreateRovaVideoStreamInfo(reader->videoStream.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->videoStream->SetFormatCode(RovaVideo_H264);
  reader->videoStream->SetBitrate(12000000);
  EXPECT_EQ(CreateRovaAudioInfo(reader->audio.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->audio->SetSamplesPerSec(48000);
  reader->audio->SetChannels(2);
  reader->audio->SetBitsPerSample(16);
  EXPECT_EQ(CreateRovaAudioStreamInfo(reader->audioStream.ReleaseAndGetAddressOf(), nullptr), S_OK);
  reader->audioStream->SetFormatCode(RovaAudio_Aac);
  reader->audioStream->SetBitrate(192000);
  reader->totalFrames = 300;
  // 480480 samples at 48000 Hz are 10.01 seconds, the same length as the 300 video frames.
  reader->audioLength = 480480;
  return reader;
}

// Adds tracks up to the one asked for, which must not be negative. Files on a track all get the
// range 0 to 300, so a second one lies over the first.
void ClipInfoFixture::AddFile(ComPtr<FakeFileReader> reader, INT track) {
  if (player_->tracks.size() <= static_cast<size_t>(track)) player_->tracks.resize(static_cast<size_t>(track) + 1);
  player_->tracks[static_cast<size_t>(track)].files.push_back({0, 300, 0, ComPtr<IRovaFileReader>(reader.Get())});
}

// Fills a new medical record and attaches it to the source's document as the last step. Empty
// texts are set as well. A failed ASSERT leaves just this method, so the calling test goes on.
void ClipInfoFixture::MakeContent(const MedicalSpec& spec) {
  ContentSpec content;
  content.name = L"content";
  content.start = SYSTEMTIME{2026, 3, 3, 4, 5, 6, 7, 0};
  ASSERT_EQ(MakeContentDocument(content, source_->contentParser), S_OK);
  ComPtr<IHdpAdditionalInfo> additional;
  ASSERT_EQ(source_->contentParser->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpMedicalInfo> m;
  ASSERT_EQ(additional->CreateMedicalInfo(m.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(m->SetPatientID(spec.patientId.c_str()), S_OK);
  ASSERT_EQ(m->SetPatientNameKana(spec.nameKana.c_str()), S_OK);
  ASSERT_EQ(m->SetPatientName(spec.name.c_str()), S_OK);
  m->SetSex(&spec.sex);
  m->SetDateOfBirth(&spec.birth);
  ASSERT_EQ(m->SetDepartment(spec.department.c_str()), S_OK);
  ASSERT_EQ(m->SetDiseaseName(spec.diagnosis.c_str()), S_OK);
  for (const std::wstring& surgeon : spec.surgeons) ASSERT_EQ(m->AddOperatingSurgeon(surgeon.c_str()), S_OK);
  ASSERT_EQ(m->SetOperationRoom(spec.room.c_str()), S_OK);
  ASSERT_EQ(m->AddRemark(1, L"first", spec.note.c_str()), S_OK);
  ASSERT_EQ(additional->SetMedicalInfo(m.Get()), S_OK);
}

// Reads inputs_ afresh on each call, so a test may change them between two builds.
std::string ClipInfoFixture::Build() { return BuildClipInfoPage(inputs_); }
