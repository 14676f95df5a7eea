/*
 * Builds the clip information page as one UTF-8 HTML string by appending to a single output buffer
 * from top to bottom. Inside a fixed table frame come the clip's own rows, then the medical rows,
 * then one section for each timeline file whose reader and path can be had. Values are gathered as
 * wide text and pass through one row writer, which escapes and converts them. A failed query costs
 * a value, a row or a section, but never the whole page. The medical rows also pass a mask check
 * that replaces the value before it is written.
 */
#include "JovFilePlayer/content/clipinfo/ClipInfoPage.h"

#include <sstream>
#include <string_view>

#include "HdpContentAdditional.h"
#include "HdpContentMedical.h"
#include "JovFilePlayer/content/clipinfo/ClipInfoNames.h"
#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "RovaAudio.h"
#include "RovaFileReader.h"
#include "RovaVideoInfo.h"
#include "common/text/HtmlEscape.h"
#include "common/time/CivilDate.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

using platform::ComPtr;
using platform::FormatWide;

namespace {

constexpr INT kFeatureMedical = 46;
constexpr INT kFeatureHideEmptyMedicalRows = 47;
constexpr INT kFeatureTransferRow = 50;
constexpr INT kFeatureMatrixRow = 51;
// Tested against the video stream's format code; a set bit makes the file count as a still
// picture, which changes its duration source and drops the rows about motion.
constexpr UINT kStillFormatBit = 0x1000;
// A fixed text, so its length tells nothing about the hidden value.
constexpr const wchar_t* kMaskText = L"********";
constexpr const wchar_t* kUnknown = L"Unknown";

// The browser's column ids of the masked patient fields.
constexpr INT kMaskPatientId = 16;
// Covers both the name and its phonetic form.
constexpr INT kMaskPatientName = 18;
constexpr INT kMaskSex = 19;
// Also covers the age, which would otherwise give away the birth year.
constexpr INT kMaskDateOfBirth = 20;
constexpr INT kMaskDepartment = 21;
constexpr INT kMaskOrderId = 22;
constexpr INT kMaskDisease = 23;
constexpr INT kMaskSurgicalItem = 24;
constexpr INT kMaskSurgicalSite = 25;
constexpr INT kMaskProcedure = 26;
// One column stands for all five surgeon rows; the anesthesiologists and the notes work the same
// way.
constexpr INT kMaskSurgeons = 27;
constexpr INT kMaskAnesthesiologists = 30;
constexpr INT kMaskOperationRoom = 31;
constexpr INT kMaskRemarks = 32;

std::wstring TextOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// Two digits are a minimum, not a limit: 100 hours print as "100:00:00".
std::wstring ClockText(INT hours, INT minutes, INT seconds) {
  return FormatWide(L"%02d:%02d:%02d", hours, minutes, seconds);
}

// Accepts both separators, so "D:/clips/a.mov" gives "a.mov"; a path without a separator is
// returned whole.
std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int DayKey(const SYSTEMTIME& date) { return civil::DayKey(date.wYear, date.wMonth, date.wDay); }

// A date with a zero part, or 1 January 1900, counts as not entered. Such a birth date is shown as
// dashes and yields no age.
bool ShownBirthDate(const SYSTEMTIME& date) {
  if (date.wYear == 0 || date.wMonth == 0 || date.wDay == 0) return false;
  return !(date.wYear == 1900 && date.wMonth == 1 && date.wDay == 1);
}

// Used for one page and then dropped. It keeps references to the inputs and the output string, so
// both must outlive it.
class ClipInfoPageWriter {
 public:
  ClipInfoPageWriter(const ClipInfoPageInputs& inputs, std::string& out) : in_(inputs), out_(out) {
    // The caption column's width in the default notation of a wide stream: 180, 225, 270.
    std::wostringstream width;
    // The stream keeps six significant digits, which hides float noise: a scale of 1.1F gives
    // about 198.000004 and is written as "198".
    width << 180.0 * static_cast<double>(inputs.scaleX);
    labelWidth_ = width.str();
  }

  void WritePage() {
    Out("<?xml version=\"1.0\"?>");
    Out("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">");
    Out("<html lang=\"en\">");
    Out("<head>");
    Out("<title>Clip Information</title>");
    Out("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");
    Out("</head>");
    Out("<body bgcolor=\"#202020\" text=\"#f0f0f0\" link=\"#3250ff\" vlink=\"#800080\" alink=\"#ff0000\">");
    Out("<font face=\"Segoe UI\" size=\"2\">");
    Out("<table border=\"1\" frame=\"void\" rules=\"none\">");
    Out("<tbody>");
    // The section writers dereference source and player without asking again, so this test must
    // stay ahead of them. With either one null the page is still a complete document with an empty
    // table.
    if (in_.source && in_.player) {
      WriteClipSection();
      WriteMedicalSection();
      WriteFiles();
    }
    Out("</tbody>");
    Out("</table>");
    Out("</font>");
    Out("</body>");
    Out("</html>");
  }

 private:
  // Narrow text is appended byte for byte and must already be UTF-8, as the page's charset says;
  // wide text is converted by the overload below. Neither escapes anything.
  void Out(std::string_view text) { out_ += text; }
  void Out(std::wstring_view text) { out_ += platform::WideToUtf8(text); }

  // Without a product setting object each feature counts as off, which also leaves out the medical
  // section.
  bool Feature(INT id) const { return in_.product && in_.product->IsPlayerFeatureEnabled(id); }
  bool DropFrame() const { return in_.settings && in_.settings->GetTcDropFrame() != 0; }

  // The text goes out unescaped, so pass only fixed captions, not clip data.
  void WriteHeading(std::wstring_view text) {
    Out("<tr><td><b>");
    Out(text);
    Out("</b></td></tr>");
  }

  // Label and value are escaped here, so callers pass raw text; escaping it beforehand would show
  // the entities to the user. An empty value still gets its row unless skipWhenEmpty is set. The
  // cells have no end tag because HTML 4.01 makes it optional.
  void WriteRow(std::wstring_view label, std::wstring_view value, bool skipWhenEmpty = false) {
    if (skipWhenEmpty && value.empty()) return;
    Out("<tr><td width=\"");
    Out(labelWidth_);
    Out("\">");
    Out(EscapeHtml(label));
    Out("<td style=\"word-break: break-all;\">");
    Out(EscapeHtml(value));
    Out("</tr>");
  }

  // The rate carries two numbers packed in 64 bits, which are split for the conversion. Only
  // hours, minutes and seconds are printed; the frames within the last second are dropped.
  std::wstring TimeCodeText(INT frames, UINT64 rate) const {
    TIME_CODE code{};
    FrameToTimeCode(frames, RovaPairFirst(rate), RovaPairSecond(rate), DropFrame() ? TRUE : FALSE, &code);
    return ClockText(code.hours, code.minutes, code.seconds);
  }

  void WriteClipSection() {
    WriteHeading(L"[Clip]");
    // A clip without a recording date keeps the row, with an empty value.
    const auto& date = in_.source->recordStartTime;
    WriteRow(L"Recording date :",
             date ? FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", INT{date->wYear}, INT{date->wMonth}, INT{date->wDay},
                               INT{date->wHour}, INT{date->wMinute}, INT{date->wSecond})
                  : std::wstring());
    INT frames = 0;
    ComPtr<IRovaVideoInfo> timeline;
    // The length needs both the frame count and the timeline's rate, so the row is left out if
    // either query fails.
    if (SUCCEEDED(in_.player->GetTotalFrameCount(&frames)) &&
        SUCCEEDED(in_.player->GetOutputVideoInfo(timeline.ReleaseAndGetAddressOf())) && timeline)
      WriteRow(L"Recording time :", TimeCodeText(frames, timeline->GetFrameRate()));
    // Without the service there is no comment row; with it, a failed read gives an empty row.
    if (in_.clipComment) {
      std::wstring comment;
      if (FAILED(in_.clipComment->GetClipComment(&comment))) comment.clear();
      WriteRow(L"Comment :", comment);
    }
  }

  // Masks are asked only while the browser uses them; a masked value never reaches the page.
  bool Masked(INT column) const {
    return in_.medicalMask && in_.medicalMask->IsMedicalInfoMaskUsed() && in_.medicalMask->IsMedicalInfoMasked(column);
  }

  // The mask is checked before emptiness. A masked row therefore appears even if the field is
  // empty, and the page does not reveal whether anything was entered. An unmasked empty row
  // disappears only if the caller allows it and the feature is on.
  void WriteMedicalRow(std::wstring_view label, const std::wstring& value, INT maskColumn, bool hideEmpty) {
    if (Masked(maskColumn)) {
      WriteRow(label, kMaskText);
      return;
    }
    WriteRow(label, value, hideEmpty && Feature(kFeatureHideEmptyMedicalRows));
  }

  // Takes the getter as a member pointer so that the text fields share one handling of failure and
  // null: both become an empty string.
  static std::wstring Read(IHdpMedicalInfo& medical, HRESULT (IHdpMedicalInfo::*getter)(LPCWSTR*)) {
    LPCWSTR text = nullptr;
    return SUCCEEDED((medical.*getter)(&text)) ? TextOf(text) : std::wstring();
  }

  void WriteMedicalSection() {
    // AgeText uses contentParser without a check of its own and relies on this return.
    if (!Feature(kFeatureMedical) || !in_.source->contentParser) return;
    ComPtr<IHdpAdditionalInfo> additional;
    ComPtr<IHdpMedicalInfo> medical;
    if (FAILED(in_.source->contentParser->GetAdditionalInfo(additional.ReleaseAndGetAddressOf())) || !additional ||
        FAILED(additional->GetMedicalInfo(medical.ReleaseAndGetAddressOf())) || !medical)
      return;
    IHdpMedicalInfo& m = *medical.Get();
    WriteMedicalRow(L"Patient ID :", Read(m, &IHdpMedicalInfo::GetPatientID), kMaskPatientId, false);
    WriteMedicalRow(L"Patient name (Phonetic Name) :", Read(m, &IHdpMedicalInfo::GetPatientNameKana), kMaskPatientName,
                    true);
    WriteMedicalRow(L"Patient name :", Read(m, &IHdpMedicalInfo::GetPatientName), kMaskPatientName, false);
    LONG sex = 0;
    // A failed call may have left something in the variable; 0 leads to "Unknown" below.
    if (FAILED(m.GetSex(&sex))) sex = 0;
    WriteMedicalRow(L"Gender :",
                    sex == 1   ? L"Male"
                    : sex == 2 ? L"Female"
                    : sex == 3 ? L"Other"
                               : kUnknown,
                    kMaskSex, false);
    SYSTEMTIME birth{};
    // Decides both the date row and the age row, so an age is never computed from a date that is
    // not shown.
    const bool birthShown = SUCCEEDED(m.GetDateOfBirth(&birth)) && ShownBirthDate(birth);
    WriteMedicalRow(L"Date of birth :",
                    birthShown ? FormatWide(L"%04d/%02d/%02d", INT{birth.wYear}, INT{birth.wMonth}, INT{birth.wDay})
                               : std::wstring(L"----/--/--"),
                    kMaskDateOfBirth, false);
    WriteMedicalRow(L"Age :", birthShown ? AgeText(birth) : std::wstring(), kMaskDateOfBirth, false);
    WriteMedicalRow(L"Clinical department :", Read(m, &IHdpMedicalInfo::GetDepartment), kMaskDepartment, true);
    WriteMedicalRow(L"Order ID :", Read(m, &IHdpMedicalInfo::GetOrderID), kMaskOrderId, true);
    WriteMedicalRow(L"Diagnosis :", Read(m, &IHdpMedicalInfo::GetDiseaseName), kMaskDisease, true);
    WriteMedicalRow(L"Surgical item :", Read(m, &IHdpMedicalInfo::GetSurgicalItem), kMaskSurgicalItem, true);
    WriteMedicalRow(L"Surgical site :", Read(m, &IHdpMedicalInfo::GetSurgicalSite), kMaskSurgicalSite, true);
    WriteMedicalRow(L"Surgery type :", Read(m, &IHdpMedicalInfo::GetOperativeProcedure), kMaskProcedure, true);
    // Captions count from 1 while slots count from 0. An empty or failed slot passes an empty
    // name, so the hide feature can drop its row; under a mask all five rows appear.
    for (LONG i = 0; i < 5; ++i) {
      LPCWSTR name = nullptr;
      if (FAILED(m.GetOperatingSurgeon(i, &name))) name = nullptr;
      WriteMedicalRow(FormatWide(L"Surgeon %d :", INT{i + 1}), TextOf(name), kMaskSurgeons, true);
    }
    for (LONG i = 0; i < 5; ++i) {
      LPCWSTR name = nullptr;
      if (FAILED(m.GetAnesthesiologist(i, &name))) name = nullptr;
      WriteMedicalRow(FormatWide(L"Anesthesiologist %d :", INT{i + 1}), TextOf(name), kMaskAnesthesiologists, true);
    }
    WriteMedicalRow(L"Operating room :", Read(m, &IHdpMedicalInfo::GetOperationRoom), kMaskOperationRoom, true);
    for (LONG i = 0; i < 5; ++i) {
      LONG index = 0;
      LPCWSTR name = nullptr;
      LPCWSTR value = nullptr;
      if (FAILED(m.GetRemark(i, &index, &name, &value))) value = nullptr;
      WriteMedicalRow(FormatWide(L"Notes %d :", INT{i + 1}), TextOf(value), kMaskRemarks, true);
    }
  }

  // Whole years up to the content's start or today; empty for a birth after it.
  std::wstring AgeText(const SYSTEMTIME& birth) const {
    // Stays 0 if no reference date can be had. That is below the key of any shown birth date, so
    // the age comes out empty. When the setting asks for the age at recording, a failed read does
    // not fall back to today.
    int reference = 0;
    if (in_.settings && in_.settings->GetIsAgeAtRecordDate()) {
      ComPtr<IHdpContent> content;
      SYSTEMTIME start{};
      if (SUCCEEDED(in_.source->contentParser->GetContent(content.ReleaseAndGetAddressOf())) && content &&
          SUCCEEDED(content->GetStartTime(&start)))
        reference = DayKey(start);
    } else if (in_.today) {
      reference = DayKey(in_.today());
    }
    // A birth less than a year after the reference would divide to 0: it is no age either.
    if (reference < DayKey(birth)) return {};
    // Relies on keys of the form year * 10000 + month * 100 + day, where the integer division
    // drops an unfinished year. For a birth on 1980/03/10, the day 2024/03/09 gives 20240309 -
    // 19800310 = 439999, so 43; one day later the difference is 440000, so 44.
    return FormatWide(L"%d", INT{(reference - DayKey(birth)) / 10000});
  }

  void WriteFiles() {
    INT total = 0;
    // A timeline without frames gets no file sections at all. Further down, a failure skips just
    // the track or file concerned and the loop goes on.
    if (FAILED(in_.player->GetTotalFrameCount(&total)) || total == 0) return;
    INT tracks = 0;
    if (FAILED(in_.player->GetTrackCount(&tracks))) return;
    for (INT track = 0; track < tracks; ++track) {
      INT files = 0;
      if (FAILED(in_.player->GetFileCount(track, &files))) continue;
      for (INT file = 0; file < files; ++file) {
        ComPtr<IRovaFileReader> reader;
        if (FAILED(in_.player->GetFileInfo(track, file, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)) ||
            !reader)
          continue;
        const wchar_t* path = nullptr;
        if (FAILED(reader->GetPath(&path)) || !path || !*path) continue;
        WriteFileSection(*reader.Get(), path);
      }
    }
  }

  // What the reader could tell about one file. A null pointer means that part was not available,
  // and the row writers test for it.
  struct FileFormats {
    ComPtr<IRovaVideoInfo> video;
    ComPtr<IRovaVideoStreamInfo> videoStream;
    ComPtr<IRovaAudioInfo> audio;
    ComPtr<IRovaAudioStreamInfo> audioStream;
    bool still = false;
  };

  void WriteFileSection(IRovaFileReader& reader, const std::wstring& path) {
    Out("<tr><td><br></tr>");
    WriteHeading(L"[File]");
    WriteRow(L"File name :", FileNameOf(path));
    FileFormats f;
    // Each pointer is cleared on failure, so that from here on non-null alone means usable.
    if (FAILED(reader.GetVideoInfo(f.video.ReleaseAndGetAddressOf()))) f.video.Reset();
    if (FAILED(reader.GetVideoStreamInfo(f.videoStream.ReleaseAndGetAddressOf()))) f.videoStream.Reset();
    if (FAILED(reader.GetAudioInfo(f.audio.ReleaseAndGetAddressOf()))) f.audio.Reset();
    if (FAILED(reader.GetAudioStreamInfo(f.audioStream.ReleaseAndGetAddressOf()))) f.audioStream.Reset();
    // Without stream information a file is never taken for a still.
    f.still = f.videoStream && (static_cast<UINT>(f.videoStream->GetFormatCode()) & kStillFormatBit) != 0;
    INT64 samples = 0;
    const bool samplesRead = f.audio && SUCCEEDED(reader.GetAudioLength(&samples));
    INT frames = 0;
    const bool framesRead = SUCCEEDED(reader.GetTotalFrames(&frames));
    // Audio sets the duration when there is no moving picture to count: 164272500 samples at 44100
    // per second are 3725 seconds, shown as "01:02:05". The test for a positive rate guards the
    // division. Other files, and stills without usable audio, use the frame count.
    if ((!f.video || f.still) && samplesRead && f.audio->GetSamplesPerSec() > 0) {
      const INT64 seconds = samples / f.audio->GetSamplesPerSec();
      const INT64 hours = seconds / 3600;
      WriteRow(L"File duration :", ClockText(static_cast<INT>(hours), static_cast<INT>(seconds / 60 - hours * 60),
                                             static_cast<INT>(seconds % 60)));
    } else if (framesRead) {
      WriteRow(L"File duration :", TimeCodeText(frames, f.video ? f.video->GetFrameRate() : 0));
    }
    if (f.video && !f.still) WriteRow(L"Frame count :", FormatWide(L"%d", frames));
    if (f.audio) WriteRow(L"Sample count :", FormatWide(L"%I64d", LONGLONG{samples}));
    RovaStreamFormat format{};
    if (SUCCEEDED(reader.GetStreamFormat(&format))) WriteRow(L"Container :", ContainerName(format.container));
    WriteVideoRows(f);
    WriteAudioRows(f);
  }

  // Stream information is the entry condition: without it no video row is written, not even the
  // frame size. The audio rows treat their two sources separately.
  void WriteVideoRows(const FileFormats& f) {
    if (!f.videoStream) return;
    WriteRow(L"Video format :", VideoFormatName(static_cast<UINT>(f.videoStream->GetFormatCode())));
    if (!f.still) {
      const INT bitrate = f.videoStream->GetBitrate();
      // A bitrate of 0 is shown as "Unknown" rather than as a measured zero; 25000000 gives "25
      // Mbps".
      WriteRow(L"Video bitrate :", bitrate == 0 ? std::wstring(kUnknown) : FormatWide(L"%g Mbps", bitrate / 1000000.0));
    }
    if (!f.video) return;
    IRovaVideoInfo& video = *f.video.Get();
    const UINT64 aspect = video.GetDisplayAspectRatio();
    WriteRow(L"Frame size :", FormatWide(L"%d x %d ( %d : %d )", video.GetWidth(), video.GetHeight(),
                                         RovaPairFirst(aspect), RovaPairSecond(aspect)));
    if (!f.still) {
      const UINT64 rate = video.GetFrameRate();
      const INT numerator = RovaPairFirst(rate);
      const INT denominator = RovaPairSecond(rate);
      // Shows the quotient and the exact pair, as in "29.97 ( 30000 / 1001 )". A zero denominator
      // prints 0 instead of dividing.
      WriteRow(L"Frame rate :",
               FormatWide(L"%g ( %d / %d )", denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator,
                          numerator, denominator));
      const INT order = video.GetFieldOrder();
      WriteRow(L"Field order :", order == 0   ? L"Top field first"
                                 : order == 1 ? L"Bottom field first"
                                 : order == 2 ? L"Progressive"
                                              : kUnknown);
      WriteRow(L"Color format :", ChromaFormatName(video.GetChromaFormat()) + L" " + BitDepthName(video.GetBitDepth()));
    }
    // Colour and range are optional and outside the still test, so still pictures get these rows
    // too. The transfer and matrix rows each need their own feature as well.
    ComPtr<IRovaVideoColorDescriptionInfo> colour;
    if (SUCCEEDED(video.GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
      WriteRow(L"Color space :", ColorPrimariesName(colour->GetColorPrimaries()));
      if (Feature(kFeatureTransferRow))
        WriteRow(L"Transfer characteristics :", TransferCharacteristicsName(colour->GetTransferCharacteristics()));
      if (Feature(kFeatureMatrixRow))
        WriteRow(L"Matrix coefficients :", MatrixCoefficientsName(colour->GetMatrixCoefficients()));
    }
    ComPtr<IRovaVideoRangeInfo> range;
    if (SUCCEEDED(video.GetRangeInfo(range.ReleaseAndGetAddressOf())) && range)
      WriteRow(L"Video range :", range->GetRange() != 0 ? L"Full" : L"Limited");
  }

  void WriteAudioRows(const FileFormats& f) {
    // Format and bitrate come from the stream information, the remaining rows from the audio
    // information; either group can appear without the other.
    if (f.audioStream) {
      WriteRow(L"Audio format :", AudioFormatName(static_cast<UINT>(f.audioStream->GetFormatCode())));
      const INT bitrate = f.audioStream->GetBitrate();
      WriteRow(L"Audio bitrate :", bitrate == 0 ? std::wstring(kUnknown) : FormatWide(L"%g kbps", bitrate / 1000.0));
    }
    if (!f.audio) return;
    WriteRow(L"Audio channels :", FormatWide(L"%d", f.audio->GetChannels()));
    WriteRow(L"Sampling rate :", FormatWide(L"%d Hz", f.audio->GetSamplesPerSec()));
    WriteRow(L"Audio bits :", FormatWide(L"%d bit", f.audio->GetBitsPerSample()));
  }

  const ClipInfoPageInputs& in_;
  std::string& out_;
  std::wstring labelWidth_;
};

}  // namespace

// The writer is a temporary that ends with this statement, before its output string is returned.
std::string BuildClipInfoPage(const ClipInfoPageInputs& inputs) {
  std::string page;
  ClipInfoPageWriter(inputs, page).WritePage();
  return page;
}
