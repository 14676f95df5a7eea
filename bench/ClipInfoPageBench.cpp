// Builds the clip information page of a four-channel content with 80 files
// (20 per channel, each with video and audio records) and masked patient
// data, beside a plain pass that escapes and concatenates the same labels
// and values into the same row markup in the same run; a round builds 50
// pages. Ours and the plain pass take turns for seven rounds; each side's
// figure is the median of its rounds with the fastest and slowest in
// brackets, the ratio the median of the rounds' ratios. Prints whether that
// ratio meets the target of 3; fails only when the page could not be built.

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "FakeClipServices.h"
#include "FakeFileReader.h"
#include "HdpContentAdditional.h"
#include "HdpContentMedical.h"
#include "JovFilePlayer/content/clipinfo/ClipInfoPage.h"
#include "common/content/ContentParserClient.h"
#include "common/text/HtmlEscape.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"

namespace {

using platform::ComPtr;

// Four tracks of 20 files make the 80 movie readers that main hangs on the player, and the row
// check in main scales with both constants.
constexpr int kTracks = 4;
constexpr int kFilesPerTrack = 20;
// Both sides repeat the work this often inside one timed run, so the printed milliseconds stand
// for 50 pages, not one, while the ratio is unaffected.
constexpr int kPagesPerRun = 50;
constexpr int kRuns = 7;
constexpr double kTargetRatio = 3.0;

ComPtr<FakeFileReader> MovieReader(int track, int file) {
  auto reader = FakeFileReader::Create(L"/media/case/CH" + std::to_wstring(track + 1) + L"/O'Neil & <" +
                                       std::to_wstring(file) + L">.mp4");
  CreateRovaVideoInfo(reader->video.ReleaseAndGetAddressOf(), nullptr);
  reader->video->SetSize(RovaMakePair(1920, 1080));
  bench::Require(reader->video->SetDisplayAspectRatio(RovaMakePair(16, 9)), "SetDisplayAspectRatio");
  reader->video->SetFrameRate(RovaMakePair(60000, 1001));
  reader->video->SetFieldOrder(2);
  reader->video->SetChromaFormat(2);
  reader->video->SetBitDepth(10);
  ComPtr<IRovaVideoColorDescriptionInfo> colour;
  CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), nullptr);
  colour->SetColorPrimaries(9);
  colour->SetTransferCharacteristics(18);
  colour->SetMatrixCoefficients(9);
  reader->video->SetColorDescriptionInfo(colour.Get());
  CreateRovaVideoStreamInfo(reader->videoStream.ReleaseAndGetAddressOf(), nullptr);
  reader->videoStream->SetFormatCode(RovaVideo_Hevc);
  reader->videoStream->SetBitrate(25000000);
  CreateRovaAudioInfo(reader->audio.ReleaseAndGetAddressOf(), nullptr);
  reader->audio->SetSamplesPerSec(48000);
  reader->audio->SetChannels(2);
  reader->audio->SetBitsPerSample(16);
  CreateRovaAudioStreamInfo(reader->audioStream.ReleaseAndGetAddressOf(), nullptr);
  reader->audioStream->SetFormatCode(RovaAudio_Aac);
  reader->audioStream->SetBitrate(256000);
  reader->totalFrames = 108000;
  reader->audioLength = 86486400;
  return reader;
}

HRESULT MakeContent(ComPtr<IPaxContentParser>& document) {
  static CContentParserClient client;
  HRESULT hr = client.IsLoaded() ? S_OK : client.Load();
  if (FAILED(hr) || FAILED(hr = client.CreateDocument(document.ReleaseAndGetAddressOf()))) return hr;
  ComPtr<IHdpAdditionalInfo> additional;
  ComPtr<IHdpMedicalInfo> medical;
  if (FAILED(hr = document->GetAdditionalInfo(additional.ReleaseAndGetAddressOf())) ||
      FAILED(hr = additional->CreateMedicalInfo(medical.ReleaseAndGetAddressOf())))
    return hr;
  if (FAILED(hr = medical->SetPatientID(L"P-000123")) || FAILED(hr = medical->SetPatientName(L"Yamada <Taro>")))
    return hr;
  const LONG sex = 1;
  medical->SetSex(&sex);
  const SYSTEMTIME birth{1970, 2, 0, 3, 0, 0, 0, 0};
  medical->SetDateOfBirth(&birth);
  if (FAILED(hr = medical->SetDiseaseName(L"Cholecystitis & \"stones\""))) return hr;
  for (const wchar_t* name : {L"Dr. A", L"Dr. B", L"Dr. C"})
    if (FAILED(hr = medical->AddOperatingSurgeon(name))) return hr;
  if (FAILED(hr = medical->AddRemark(1, L"n", L"note 'one'"))) return hr;
  return additional->SetMedicalInfo(medical.Get());
}

std::wstring Unescaped(const std::string& html) {
  std::wstring text = platform::Utf8ToWide(html);
  const std::pair<const wchar_t*, wchar_t> references[] = {
      {L"&quot;", L'"'}, {L"&#39;", L'\''}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}};
  // The ampersand comes last in the list, so an escaped ampersand followed by lt; ends as the
  // literal text &lt; and is not decoded a second time into a bracket. Searching on from at + 1
  // skips the character just put in, for the same reason.
  for (const auto& [reference, character] : references)
    for (size_t at = text.find(reference); at != std::wstring::npos; at = text.find(reference, at + 1))
      text.replace(at, std::wcslen(reference), 1, character);
  return text;
}

// Every row's label and value as shown, read back from a page.
std::vector<std::pair<std::wstring, std::wstring>> RowsOf(const std::string& page) {
  const std::string open = "<tr><td width=\"180\">";
  const std::string middle = "<td style=\"word-break: break-all;\">";
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  // Each row is cut at fixed markup: the label runs up to the value cell's opening, the value from
  // there to the row's end. The three strings must match the page builder's markup exactly, and
  // each row found must hold all of them.
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    const size_t label = at + open.size();
    const size_t split = page.find(middle, label);
    const size_t end = page.find("</tr>", split);
    rows.emplace_back(Unescaped(page.substr(label, split - label)),
                      Unescaped(page.substr(split + middle.size(), end - split - middle.size())));
  }
  return rows;
}

}  // namespace

int main() {
  auto product = FakeProduct::Create(L"/tmp");
  product->playerFeatures = {46, 47, 50, 51};
  auto services = FakeClipServices::Create();
  services->comment = L"Resection <complete> & 'uneventful'";
  services->maskUsed = TRUE;
  services->maskedColumns = {18};
  auto player = FakeTimeLinePlayer::Create();
  CreateRovaVideoInfo(player->videoInfo.ReleaseAndGetAddressOf(), nullptr);
  player->videoInfo->SetFrameRate(RovaMakePair(60000, 1001));
  player->totalFrames = 108000;
  player->tracks.resize(kTracks);
  for (int track = 0; track < kTracks; ++track)
    for (int file = 0; file < kFilesPerTrack; ++file)
      player->tracks[static_cast<size_t>(track)].files.push_back(
          {0, 108000, 0, ComPtr<IRovaFileReader>(MovieReader(track, file).Get())});
  _SOURCE_INFO source;
  source.recordStartTime = SYSTEMTIME{2026, 3, 3, 4, 5, 6, 7, 0};
  if (FAILED(MakeContent(source.contentParser))) {
    std::fprintf(stderr, "the content description could not be made\n");
    return 1;
  }
  ClipInfoPageInputs inputs;
  inputs.product = product.Get();
  inputs.clipComment = services.Get();
  inputs.medicalMask = services.Get();
  inputs.source = &source;
  inputs.player = player.Get();
  inputs.today = [] { return SYSTEMTIME{2026, 12, 6, 19, 0, 0, 0, 0}; };

  const std::string page = BuildClipInfoPage(inputs);
  const auto rows = RowsOf(page);
  if (rows.size() < kTracks * kFilesPerTrack * 19) {
    std::fprintf(stderr, "the page holds %zu rows only\n", rows.size());
    return 1;
  }
  size_t sink = 0;
  const bench::Rounds rounds = bench::Alternate(
      kRuns,
      [&] {
        return bench::TimedMs([&] {
          for (int i = 0; i < kPagesPerRun; ++i) sink += BuildClipInfoPage(inputs).size();
        });
      },
      [&] {
        return bench::TimedMs([&] {
          for (int i = 0; i < kPagesPerRun; ++i) {
            std::string out;
            for (const auto& [label, value] : rows) {
              out += "<tr><td width=\"180\">";
              out += platform::WideToUtf8(EscapeHtml(label));
              out += "<td style=\"word-break: break-all;\">";
              out += platform::WideToUtf8(EscapeHtml(value));
              out += "</tr>";
            }
            sink += out.size();
          }
        });
      });
  std::printf("%zu rows, %zu bytes per page, %d pages per round\n", rows.size(), page.size(), kPagesPerRun);
  const bench::RoundsTable table("ms", kRuns);
  char note[64];
  std::snprintf(note, sizeof note, "target ratio %.0f: %s", kTargetRatio,
                rounds.Ratio().median <= kTargetRatio ? "met" : "MISSED");
  table.Row("page of 4 channels, 80 files", rounds, "escape + concatenate the same rows", note);
  return sink == 0 ? 1 : 0;
}
