// Opening the timeline: one reader per file (shared between equal paths of
// one track), proxies and sections, the output format and its frame rate,
// frame-rate conversion of related rates, and the track readers.

#include <algorithm>

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaPlayer/timeline/DisplayDevices.h"
#include "RovaPlayer/timeline/OpenFlags.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"

namespace {

constexpr UINT kFourCCNV12 = 0x3231564E;  // 'NV12'
constexpr UINT kFourCCP010 = 0x30313050;  // 'P010'

// Packs a rate the way GetFrameRate returns it, so the tables below can be compared with a file's
// rate as plain integers.
constexpr UINT64 Rate(UINT numerator, UINT denominator) { return RovaMakePair(numerator, denominator); }

// A wait of 0 only polls. Without an event nothing can be cancelled.
bool IsSignalled(platform::Event* cancel) { return cancel && cancel->Wait(0) == WAIT_OBJECT_0; }

// The whole frames per second, rounded up.
INT64 WholeRate(UINT64 rate) {
  // Rounding up brings the fractional rates to their nominal ones: 30000/1001 gives (30000 + 1000)
  // / 1001 = 30. The denominator must not be 0, which FinishParsedFile checks for parsed files.
  const INT64 numerator = RovaPairFirst(rate);
  const INT64 denominator = RovaPairSecond(rate);
  return (numerator + denominator - 1) / denominator;
}

// Takes rates already made whole by WholeRate. 30 and 60 are related, as are 25 and 50; 24 belongs
// to neither pair, so it is related to nothing, itself included.
bool SameFamily(INT64 a, INT64 b) {
  auto sixty = [](INT64 r) { return r == 30 || r == 60; };
  auto fifty = [](INT64 r) { return r == 25 || r == 50; };
  return (sixty(a) && sixty(b)) || (fifty(a) && fifty(b));
}

}  // namespace

// One info is reused for every report of a pass, so fileIndex runs on across tracks. The path in
// it points into the file's own string and is not a copy. Without a callback the answer is 0,
// which lets the work go on.
struct CTimeLineFilePlayer::Status {
  RovaFileOpenStatusInfo info{};
  OpenFileStatusCallback callback;
  UINT64 context;

  INT Report(RovaFileOpenStatus status) {
    info.status = status;
    return callback ? callback(&info, context) : 0;
  }
};

// Works in a fixed order: parse the files, settle the pixel format, derive the output format,
// build the tracks. Each step reads what the one before it stored. Tracks left from an earlier
// open make it fail at once, so Close comes first.
HRESULT CTimeLineFilePlayer::OpenFiles(OpenFileStatusCallback callback, UINT64 context, UINT flags,
                                       platform::Event* cancel) noexcept try {
  CAutoLock lock(&PlayerLock());
  if (!tracks_.empty()) return E_FAIL;
  openFlags_ = flags;
  bool highBitDepth = false;
  HRESULT hr = ParseFiles(callback, context, cancel, &highBitDepth);
  // ParseFiles fails when no file could be used, which includes a timeline with no files. The
  // dummy then stands in, but never after an abort, which has to reach the host as such.
  if (FAILED(hr) && hr != E_ABORT && (flags & RovaPlayerOpen_DummyOnFailure)) hr = OpenDummy();
  if (SUCCEEDED(hr)) {
    if (flags & RovaPlayerOpen_PreferLowestRate) preferHighestRate_ = false;
    outputFourCC_ = kFourCCNV12;
    // P010 needs a file of high bit depth and, besides, a display that shows it or the forcing
    // flag. The choice has to stand before the next two steps, which hand it to the output format
    // and the track readers.
    if (highBitDepth && (TenBitDisplayAvailable(logger_) || (flags & RovaPlayerOpen_ForceP010)))
      outputFourCC_ = kFourCCP010;
    hr = BuildOutputFormat();
  }
  if (SUCCEEDED(hr)) hr = BuildTracks(callback, context);
  // A cancel at any point leaves nothing open behind it.
  if (SUCCEEDED(hr) && IsSignalled(cancel)) hr = E_ABORT;
  if (FAILED(hr)) {
    // This also empties the slots, so the host has to add its files again before another attempt.
    DropTracks();
    outputFormat_ = nullptr;
    return hr;
  }
  selection_.assign(1, 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Succeeds as soon as one file is usable. A file that fails stays in its slot with a null reader,
// which the later steps skip. Only an abort or a failed track device ends the whole pass early.
HRESULT CTimeLineFilePlayer::ParseFiles(OpenFileStatusCallback callback, UINT64 context, platform::Event* cancel,
                                        bool* highBitDepth) {
  HRESULT result = E_FAIL;
  Status status{{}, callback, context};
  for (INT track = 0; track < kTrackSlots; ++track) {
    TrackSlot& slot = slots_[static_cast<size_t>(track)];
    // The device has to exist before the slot's first file, since it is handed to each reader's
    // Open.
    if (openFlags_ & RovaPlayerOpen_TrackDevices) {
      const HRESULT hr = CreateTrackDevice(logger_, slot.device.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
    }
    // The list starts afresh for each track, so equal paths on two tracks get separate readers.
    // RenderAt decodes tracks in parallel, and each then works on its own.
    std::vector<platform::ComPtr<IRovaFileReader>> parsed;
    for (auto& file : slot.files) {
      // The proxy replaces the original for opening, logging and the reports of this pass;
      // BuildTracks reports the original path.
      const std::wstring& path = file->proxyPath.empty() ? file->path : file->proxyPath;
      status.info.path = path.c_str();
      status.info.userPointer = file->userPointer;
      if (file->proxyPath.empty())
        log_.Info(L"use original file");
      else
        log_.Info(L"use proxy file");
      // Only the answer to ParseStart can stop the pass; those to ParseDone and ParseError are
      // ignored.
      if (status.Report(ParseStart) < 0 || IsSignalled(cancel)) return E_ABORT;
      log_.Info(L"start parse file : %s", PathForLog(path.c_str()).c_str());

      HRESULT hr = S_OK;
      // Paths are compared exactly: names differing in case may be two files.
      const auto shared = std::find_if(parsed.begin(), parsed.end(), [&](const auto& reader) {
        const wchar_t* parsedPath = nullptr;
        return SUCCEEDED(reader->GetPath(&parsedPath)) && parsedPath && path == parsedPath;
      });
      if (shared != parsed.end()) {
        log_.Info(L"found already parsed file. so share file reader");
        file->reader = *shared;
      } else {
        platform::ComPtr<IRovaFileReader> reader;
        hr = factories_.createFileReader(reader.ReleaseAndGetAddressOf(), logger_);
        if (SUCCEEDED(hr) && (!allowedVideo_.empty() || !allowedAudio_.empty() || !allowedContainer_.empty())) {
          platform::ComPtr<IRovaFileReader4> filtered;
          if (SUCCEEDED(reader->QueryInterface(platform::IidOf<IRovaFileReader4>(),
                                               reinterpret_cast<void**>(filtered.ReleaseAndGetAddressOf())))) {
            // Hands over a list only if it has entries, and after a first failure no further one.
            // The failure stays in hr, so the reader is not opened and the file counts as failed.
            auto hand = [&hr](const std::vector<UINT>& list, auto add) {
              if (SUCCEEDED(hr) && !list.empty()) hr = add(list.data(), static_cast<INT>(list.size()));
            };
            hand(allowedVideo_, [&](const UINT* c, INT n) { return filtered->AddAllowedVideoFormats(c, n); });
            hand(allowedAudio_, [&](const UINT* c, INT n) { return filtered->AddAllowedAudioFormats(c, n); });
            hand(allowedContainer_, [&](const UINT* c, INT n) { return filtered->AddAllowedContainerFormats(c, n); });
          }
        }
        if (SUCCEEDED(hr))
          hr = reader->Open(path.c_str(), ReaderOpenFlags(openFlags_, track), slot.device.Get(), cancel);
        if (SUCCEEDED(hr)) {
          // Kept before FinishParsedFile can wrap it: a later file with the same path shares the
          // plain reader and puts its own section around it.
          parsed.push_back(reader);
          file->reader = reader;
        }
      }
      // Asked again because Open may have ended through the cancel, which must come back as an
      // abort and not as a ParseError for this file.
      if (IsSignalled(cancel)) return E_ABORT;
      if (SUCCEEDED(hr)) hr = FinishParsedFile(*file, highBitDepth);
      if (SUCCEEDED(hr)) {
        result = S_OK;
        status.Report(ParseDone);
      } else {
        file->reader = nullptr;
        status.Report(ParseError);
      }
      // Failed files count too, so an index names the same file here and in BuildTracks.
      ++status.info.fileIndex;
    }
  }
  return result;
}

// Checks and completes a reader that was just opened or shared. Any failure returned here makes
// ParseFiles drop the reader and report the file as an error.
HRESULT CTimeLineFilePlayer::FinishParsedFile(ADDED_FILE& file, bool* highBitDepth) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(file.reader->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) {
    log_.Info(L"video info couldn't be found");
    return E_FAIL;
  }
  const INT depth = format->GetBitDepth();
  // The flag is shared by all files and is only ever raised, so one deep file is enough.
  if (depth == 10 || depth == 12 || depth == 16) *highBitDepth = true;
  const UINT64 rate = format->GetFrameRate();
  // A rate with a term of 0 or less has no frames to place.
  if (RovaPairFirst(rate) <= 0 || RovaPairSecond(rate) <= 0) {
    log_.Info(L"sample calcurator couldn't be created. May be unsupported frame rate");
    return E_FAIL;
  }
  if (file.timeSection || file.frameSection) {
    INT start = 0;
    INT length = 0;
    // A section in frames wins over one in time when a file has both.
    if (file.frameSection) {
      std::tie(start, length) = *file.frameSection;
    } else {
      const INT64 numerator = RovaPairFirst(rate);
      const INT64 denominator = RovaPairSecond(rate);
      // Section times count 27000000 to the second. At 30/1 a start of 54000000 is frame 60; at
      // 30000/1001 it is 59.94, cut to 59. Start and length are each cut on their own.
      start = static_cast<INT>(file.timeSection->first * numerator / denominator / 27000000);
      length = static_cast<INT>(file.timeSection->second * numerator / denominator / 27000000);
    }
    platform::ComPtr<IRovaFileReader> section;
    if (FAILED(factories_.createSectionFileReader(section.ReleaseAndGetAddressOf(), start, length, file.reader.Get(),
                                                  logger_))) {
      log_.Error(L"section file reader couldn't be created");
      return E_FAIL;
    }
    // From here on the file is its section: the user value, the path and the Activate call below
    // go to the wrapper.
    file.reader = section;
  }
  // The calculator is dropped on return. Creating it is the test that 48000 samples a second can
  // be spread over this frame rate.
  platform::ComPtr<IRovaSampleCalc> calculator;
  if (FAILED(CreateRovaSampleCalc(calculator.ReleaseAndGetAddressOf(), 48000, rate, logger_))) {
    log_.Info(L"sample calcurator couldn't be created. May be unsupported frame rate");
    return E_FAIL;
  }
  platform::ComPtr<IRovaUserData> data;
  HRESULT hr = file.reader->GetUserData(data.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = data->SetValue(kUserValueKey, file.userValue);
  if (FAILED(hr)) return hr;
  // The reader was opened on the proxy, so it is also told the path of the file the proxy stands
  // for. A reader without this interface is accepted as it is.
  if (!file.proxyPath.empty()) {
    platform::ComPtr<IRovaProxyFileInfo> proxy;
    if (SUCCEEDED(file.reader->QueryInterface(platform::IidOf<IRovaProxyFileInfo>(),
                                              reinterpret_cast<void**>(proxy.ReleaseAndGetAddressOf())))) {
      hr = proxy->SetProxyFilePath(file.path.c_str());
      if (FAILED(hr)) return hr;
    }
  }
  // A reader that cannot sleep stays awake, which costs only its memory.
  (void)file.reader->Activate(0);
  return S_OK;
}

// Replaces the whole timeline: every slot loses its files and track 0 gets a single dummy entry.
// It does not pass through FinishParsedFile, so it carries no user value or section.
HRESULT CTimeLineFilePlayer::OpenDummy() {
  log_.Info(L"open dummy file");
  for (auto& slot : slots_) slot.files.clear();
  auto file = ADDED_FILE::Make(-1, L"", nullptr, 0);
  HRESULT hr = factories_.createDummyReader(file->reader.ReleaseAndGetAddressOf(), logger_);
  if (SUCCEEDED(hr)) hr = file->reader->Open(L"", 0, slots_[0].device.Get(), nullptr);
  if (FAILED(hr)) return hr;
  slots_[0].files.push_back(std::move(file));
  return S_OK;
}

// The first usable file, in track order, supplies the base format. A wider file later changes only
// the size and the aspect ratio, and the frame rate is chosen last from the rates of all files.
HRESULT CTimeLineFilePlayer::BuildOutputFormat() {
  outputFormat_ = nullptr;
  std::vector<UINT64> rates;
  for (const auto& slot : slots_) {
    for (const auto& file : slot.files) {
      platform::ComPtr<IRovaVideoInfo> format;
      if (!file->reader || FAILED(file->reader->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) continue;
      rates.push_back(format->GetFrameRate());
      if (!outputFormat_) {
        const HRESULT hr = format->Clone(outputFormat_.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        (void)outputFormat_->SetFourCC(outputFourCC_);  // NV12 or P010, both in the table
      } else if (format->GetWidth() > outputFormat_->GetWidth()) {
        outputFormat_->SetSize(format->GetSize());
        (void)outputFormat_->SetDisplayAspectRatio(format->GetDisplayAspectRatio());  // never a zero ratio
      }
    }
  }
  if (!outputFormat_) return E_FAIL;

  static constexpr UINT64 kSixty[] = {Rate(60, 1), Rate(60000, 1001), Rate(30, 1), Rate(30000, 1001)};
  static constexpr UINT64 kFifty[] = {Rate(50, 1), Rate(25, 1)};
  // The first file with a listed rate settles the family for all. With rates 24, 25 and 30 the 25
  // is found first, the output runs at 25, and MatchFrameRate later turns the other two away.
  const auto family = std::find_if(rates.begin(), rates.end(), [](UINT64 rate) {
    return std::find(std::begin(kSixty), std::end(kSixty), rate) != std::end(kSixty) ||
           std::find(std::begin(kFifty), std::end(kFifty), rate) != std::end(kFifty);
  });
  // With no listed rate among the files, the output keeps the rate cloned from the first one.
  if (family == rates.end()) return S_OK;
  std::vector<UINT64> order;
  if (std::find(std::begin(kSixty), std::end(kSixty), *family) != std::end(kSixty))
    order.assign(std::begin(kSixty), std::end(kSixty));
  else
    order.assign(std::begin(kFifty), std::end(kFifty));
  // The tables run from high to low. Files at 30000/1001 and 60/1 give 60/1 in this order and
  // 30000/1001 in the reversed one.
  if (!preferHighestRate_) std::reverse(order.begin(), order.end());
  for (UINT64 rate : order) {
    // Only a rate that some file really has is taken. The search cannot come up empty, as the rate
    // that chose the family is in the list.
    if (std::find(rates.begin(), rates.end(), rate) != rates.end()) {
      outputFormat_->SetFrameRate(rate);
      break;
    }
  }
  return S_OK;
}

// Returns whether the file can play at the output rate, and may replace its reader to make that
// so. It therefore has to run before the reader is handed to the track.
bool CTimeLineFilePlayer::MatchFrameRate(ADDED_FILE& file) {
  const UINT64 output = outputFormat_->GetFrameRate();
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(file.reader->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return false;
  const UINT64 rate = format->GetFrameRate();
  if (rate == output) return true;
  // At an output of 60/1, a file at 30000/1001 counts as 30 and is converted, while one at 25/1 is
  // turned away.
  if (!SameFamily(WholeRate(rate), WholeRate(output))) return false;
  platform::ComPtr<IRovaFileReader> converted;
  if (FAILED(factories_.createFrameRateConvertReader(converted.ReleaseAndGetAddressOf(), output,
                                                     static_cast<UINT>(outputFormat_->GetFieldOrder()),
                                                     file.reader.Get(), logger_)))
    return false;
  (void)converted->Activate(0);  // as the reader it wraps, one that cannot sleep stays awake
  file.reader = converted;
  return true;
}

// Builds a track for every slot up to the highest one with files, empty ones included, so track
// numbers stay equal to slot numbers. Files on slot 2 alone give three tracks. A failure leaves
// the tracks built so far for OpenFiles to drop.
HRESULT CTimeLineFilePlayer::BuildTracks(OpenFileStatusCallback callback, UINT64 context) {
  INT highest = -1;
  for (INT track = 0; track < kTrackSlots; ++track)
    if (!slots_[static_cast<size_t>(track)].files.empty()) highest = track;
  const INT trackCount = std::max(minimumTrackCount_, highest + 1);
  // A new status restarts fileIndex at 0, so this pass numbers the files as the parse did.
  Status status{{}, callback, context};
  for (INT track = 0; track < trackCount; ++track) {
    TrackSlot& slot = slots_[static_cast<size_t>(track)];
    auto reader = std::make_shared<CTrackReader>(logger_, slot.device.Get(), outputFourCC_);
    HRESULT hr = reader->Initialize();
    if (FAILED(hr)) return hr;
    tracks_.push_back(BuiltTrack{reader});
    bool refused = false;
    for (auto& file : slot.files) {
      status.info.path = file->path.c_str();
      status.info.userPointer = file->userPointer;
      if (file->reader && !refused) {
        status.Report(FormatCheck);
        const bool matched = MatchFrameRate(*file);
        // A negative answer here does not fail the open. It leaves out this file and the rest of
        // its track, without further reports, and the next track starts anew.
        refused = status.Report(matched ? FormatMatch : FormatNotMatch) < 0;
        // A file the track reader refuses stays out like an unmatched one.
        if (matched && !refused) (void)reader->AddTrackFile(file->position, file->reader.Get());
      }
      ++status.info.fileIndex;
    }
    // Comes after the last file is added and before the track format is built from them.
    reader->FinishTrackFiles();
    // A track whose files give no format keeps none; its users look for it.
    if (!reader->Files().empty()) (void)reader->BuildTrackFormat();
  }
  return S_OK;
}
