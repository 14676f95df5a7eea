/*
 * Opens a file with a reader chosen by the file's extension, falls back to other readers where the
 * family allows it, and then passes calls on to the reader that succeeded. Open also checks the
 * result against the allowed formats and attaches fresh mask and overlay controls, which video
 * reads apply to the delivered picture. Open and Close hold the lock exclusively, while reads and
 * queries share it, so the reader cannot be replaced in the middle of a call. The allowed lists
 * outlast Close and are consulted only during Open.
 */
#include "RovaReader/bridge/CReaderBridge.h"

#include <algorithm>
#include <limits>

#include "RovaReader/bridge/CMaskControl.h"
#include "RovaReader/bridge/COverlayControl.h"
#include "RovaReader/bridge/FileExtension.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"

namespace {

// The routine each kind of reader is opened by, as the log names it.
const wchar_t* RoutineName(ReaderKind kind) {
  // Both import kinds share one name, so this log line does not tell frame from time addressing.
  // Count is no reader and falls through to the general name.
  switch (kind) {
    case ReaderKind::LowLevel:
      return L"CReaderBridge::CreateMCLLFileReader()";
    case ReaderKind::SdkImportFrame:
    case ReaderKind::SdkImportTime:
      return L"CReaderBridge::CreateMCNewFileReader()";
    case ReaderKind::SdkOld:
      return L"CReaderBridge::CreateMCOldFileReader()";
    case ReaderKind::WindowsMedia:
      return L"CReaderBridge::CreateWmvFileReader()";
    case ReaderKind::Avi:
      return L"CReaderBridge::CreateAviFileReader()";
    case ReaderKind::StillWic:
      return L"CReaderBridge::CreateStillFileReader()";
    case ReaderKind::StillGdiplus:
      return L"CReaderBridge::CreateStillGdiplusFileReader()";
    case ReaderKind::Avif:
      return L"CReaderBridge::CreateLibavifFileReader()";
    case ReaderKind::JpegXl:
      return L"CReaderBridge::CreateLibjxlFileReader()";
    case ReaderKind::WebP:
      return L"CReaderBridge::CreateLibwebpFileReader()";
    case ReaderKind::Wav:
      return L"CReaderBridge::CreateWavFileReader()";
    case ReaderKind::Flac:
      return L"CReaderBridge::CreateFlacFileReader()";
    case ReaderKind::OggVorbis:
      return L"CReaderBridge::CreateOggVorbisFileReader()";
    case ReaderKind::OggOpus:
      return L"CReaderBridge::CreateOggOpusFileReader()";
    case ReaderKind::Count:
      break;
  }
  return L"CReaderBridge::CreateFileReader()";
}

// Dispatch sends only the still families here, so the default branch stands for StillWic.
ReaderKind StillReaderOf(FileFamily family) {
  switch (family) {
    case FileFamily::StillGdiplus:
      return ReaderKind::StillGdiplus;
    case FileFamily::Avif:
      return ReaderKind::Avif;
    case FileFamily::JpegXl:
      return ReaderKind::JpegXl;
    case FileFamily::WebP:
      return ReaderKind::WebP;
    default:
      return ReaderKind::StillWic;
  }
}

bool Holds(const std::vector<UINT>& codes, UINT code) { return std::ranges::find(codes, code) != codes.end(); }

// A count of zero or less succeeds even with null codes, which is why the count is tested first.
// Duplicates are kept and do no harm, because the lists are only asked whether they hold a code.
HRESULT Append(std::vector<UINT>& list, const UINT* codes, INT count) {
  if (count <= 0) return S_OK;
  if (!codes) return E_POINTER;
  return platform::GuardResult([&] {
    list.insert(list.end(), codes, codes + count);
    return S_OK;
  });
}

}  // namespace

CReaderBridge::CReaderBridge(ReaderFactories factories, IRovaLogger* logger)
    : factories_(std::move(factories)), log_(logger) {}

CReaderBridge::~CReaderBridge() { Close(); }

HRESULT CReaderBridge::QueryInterface(REFIID iid, void** out) noexcept try {
  if (!out) return E_POINTER;
  // The bridge's own interfaces win over the reader's, so calls through them keep passing the
  // bridge's lock, masks and overlays.
  if (FindInterface(iid)) return ComObject::QueryInterface(iid, out);
  const std::shared_lock hold(lock_);
  // The mask and overlay controls are separate objects that exist only while a file is open. After
  // a reopen the bridge uses new ones, so a caller must query again instead of keeping the old
  // pointer.
  if (iid == IID_IRovaFileReaderMaskControl && masks_) return masks_->QueryInterface(iid, out);
  if (iid == IID_IRovaFileReaderImageOverlayControl && overlays_) return overlays_->QueryInterface(iid, out);
  if (inner_) return inner_->QueryInterface(iid, out);
  return E_NOINTERFACE;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A null path is refused before anything changes. With any other path the current file is closed
// first, so a failed open leaves the bridge empty and does not bring the former file back.
HRESULT CReaderBridge::Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    const std::unique_lock hold(lock_);
    CloseLocked();
    // On failure there is nothing to undo here, because TryReader stores a reader only after it
    // has opened.
    HRESULT hr = Dispatch({path, flags, device, cancel});
    if (FAILED(hr)) return hr;
    // A refused file must not stay readable through the bridge.
    hr = CheckAllowedFormats(path);
    // Controls come last, so a refused file gets none. If attaching fails, the opened reader is
    // closed again as well.
    if (SUCCEEDED(hr)) hr = AttachControls();
    if (FAILED(hr)) CloseLocked();
    return hr;
  });
}

// The extension alone selects the family; the content is not looked at here. Families that hold
// only sound get the audio-only flag added to whatever the caller passed.
HRESULT CReaderBridge::Dispatch(const OpenRequest& request) {
  log_.Info(L"CReaderBridge::Open(%s, %08x, %08x)", PathForLog(request.path).c_str(), request.flags,
            static_cast<UINT>(reinterpret_cast<UINT_PTR>(request.device)));
  const FileFamily family = FamilyOfExtension(FileExtension(request.path));
  const UINT audioOnly = request.flags | RovaOpen_AudioOnly;
  switch (family) {
    case FileFamily::MpegMp4:
      return OpenMpegFamily(request);
    case FileFamily::Matroska:
      return OpenMatroska(request);
    case FileFamily::WindowsMedia:
      return TryReader(ReaderKind::WindowsMedia, request);
    case FileFamily::Avi:
      return TryReader(ReaderKind::Avi, request);
    case FileFamily::SdkAudio:
      return OpenWithSdk(request.With(audioOnly));
    case FileFamily::Wav:
      return TryReader(ReaderKind::Wav, request.With(audioOnly));
    case FileFamily::Flac:
      return TryReader(ReaderKind::Flac, request.With(audioOnly));
    case FileFamily::OggVorbis:
      return TryReader(ReaderKind::OggVorbis, request.With(audioOnly));
    case FileFamily::OggOpus:
      return TryReader(ReaderKind::OggOpus, request.With(audioOnly));
    case FileFamily::StillWic:
    case FileFamily::StillGdiplus:
    case FileFamily::Avif:
    case FileFamily::JpegXl:
    case FileFamily::WebP:
      return OpenStill(family, request);
    case FileFamily::Unknown:
      break;
  }
  log_.Warn(L"Unknown extension file");
  // An unknown extension is no refusal: the file still gets its chance with the SDK readers.
  return OpenWithSdk(request);
}

HRESULT CReaderBridge::OpenMpegFamily(const OpenRequest& request) {
  // The flag only sets the order; both routes are tried either way. When the SDK goes first and
  // its own retry is enabled, one file can pass through three readers: import, old and low level.
  // E_ABORT stops the chain at once, so an aborted open does not start over with another reader.
  if (!(request.flags & RovaOpen_LowLevelPreferred)) {
    const HRESULT hr = OpenWithSdk(request);
    if (SUCCEEDED(hr) || hr == E_ABORT) return hr;
    log_.Warn(L"MainConcept file reader open failed. retry low level reader");
    return TryReader(ReaderKind::LowLevel, request);
  }
  const HRESULT hr = TryReader(ReaderKind::LowLevel, request);
  if (SUCCEEDED(hr) || hr == E_ABORT) return hr;
  log_.Warn(L"Low level reader open failed. retry MainConcept file reader");
  return OpenWithSdk(request);
}

// A hardware decoder that cannot take the file gets one more try in software.
HRESULT CReaderBridge::OpenMatroska(const OpenRequest& request) {
  const HRESULT hr = TryReader(ReaderKind::LowLevel, request);
  // Without the hardware flag a second try would repeat the first one exactly, so its result is
  // final. The retry clears that one bit and keeps the other flags.
  if (SUCCEEDED(hr) || !(request.flags & RovaOpen_HardwareDecoders)) return hr;
  return TryReader(ReaderKind::LowLevel, request.With(request.flags & ~UINT{RovaOpen_HardwareDecoders}));
}

// Two flags steer this: one puts the old reader first, the other permits a second try. Without the
// retry flag the first reader's failure is the answer. The time-addressed flag matters only for
// which import reader is used, in either position.
HRESULT CReaderBridge::OpenWithSdk(const OpenRequest& request) {
  const ReaderKind import =
      request.flags & RovaOpen_TimeAddressed ? ReaderKind::SdkImportTime : ReaderKind::SdkImportFrame;
  const bool retry = request.flags & RovaOpen_RetryOtherSdkReader;
  if (request.flags & RovaOpen_OldSdkReaderFirst) {
    const HRESULT hr = TryReader(ReaderKind::SdkOld, request);
    if (SUCCEEDED(hr) || hr == E_ABORT || !retry) return hr;
    log_.Warn(L"MainConcept new reader open failed. retry new reader");
    return TryReader(import, request);
  }
  const HRESULT hr = TryReader(import, request);
  if (SUCCEEDED(hr) || hr == E_ABORT || !retry) return hr;
  log_.Warn(L"MainConcept new reader open failed. retry old reader");
  return TryReader(ReaderKind::SdkOld, request);
}

HRESULT CReaderBridge::OpenStill(FileFamily family, const OpenRequest& request) {
  // Still readers need the caller's consent through one of these flags. Without it a picture file
  // fails before any reader is made.
  if (!(request.flags & (RovaOpen_Still | RovaOpen_StillSequence))) {
    log_.Info(L"still extension file. but not use still file reader");
    return E_NOTIMPL;
  }
  return TryReader(StillReaderOf(family), request);
}

// Whatever a reader's making throws, a library it cannot load included,
// ends here as a failed open.
HRESULT CReaderBridge::TryReader(ReaderKind kind, const OpenRequest& request) {
  // The factory table is indexed by the value of ReaderKind, so its order must follow the
  // enumeration; a new kind needs its entry at the same position.
  log_.Info(L"%s", RoutineName(kind));
  try {
    IRovaFileReader* created = nullptr;
    HRESULT hr = factories_[static_cast<size_t>(kind)](&created, log_.Get());
    if (FAILED(hr)) return hr;
    // Adopt takes over the reference the factory handed out, so a reader that fails to open is
    // released when this scope ends. A factory that reports success but delivers null is caught
    // just below.
    const auto reader = platform::ComPtr<IRovaFileReader>::Adopt(created);
    if (!reader) return E_POINTER;
    hr = reader->Open(request.path, request.flags, request.device, request.cancel);
    // Set only after a successful open, so a failed attempt leaves inner_ empty for the next
    // candidate.
    if (SUCCEEDED(hr)) inner_ = reader;
    return hr;
  } catch (...) {
    log_.Error(L"file parsing exception detected");
    // This is not E_ABORT, so the callers' fallbacks still run after an exception.
    return E_FAIL;
  }
}

// An empty list means no restriction of that sort. With all three empty the format is not even
// asked for, so a reader unable to report it still opens. Once any list has entries, such a reader
// is refused.
HRESULT CReaderBridge::CheckAllowedFormats(std::wstring_view path) {
  if (allowedVideo_.empty() && allowedAudio_.empty() && allowedContainers_.empty()) return S_OK;
  RovaStreamFormat format{};
  if (!inner_ || FAILED(inner_->GetStreamFormat(&format))) {
    log_.Info(L"cannot get stream format.");
    return ROVA_E_FORMAT_NOT_ALLOWED;
  }
  if (!allowedVideo_.empty() && !Holds(allowedVideo_, format.video)) {
    log_.Info(L"Video format specified but did not match the video format of the file. (%08x)", format.video);
    return ROVA_E_FORMAT_NOT_ALLOWED;
  }
  if (!allowedAudio_.empty() && !Holds(allowedAudio_, format.audio)) {
    log_.Info(L"Audio format specified but did not match the audio format of the file. (%08x)", format.audio);
    return ROVA_E_FORMAT_NOT_ALLOWED;
  }
  if (allowedContainers_.empty()) return S_OK;
  // An MP4 or MOV file must also be allowed by its own container, whatever
  // its reader reports.
  UINT needed = format.container;
  const std::wstring_view extension = FileExtension(path);
  // For a .mov file whose reader reports MP4, both codes must be in the list. For other extensions
  // needed stays equal to the reported container, and the loop merely tests the same code twice.
  if (SameExtension(extension, L".mp4") || SameExtension(extension, L".m4v")) needed = RovaContainer_Mp4;
  if (SameExtension(extension, L".mov")) needed = RovaContainer_Mov;
  for (const UINT code : {format.container, needed}) {
    if (!Holds(allowedContainers_, code)) {
      log_.Info(L"Container format specified but did not match the container format of the file. (%08x)", code);
      return ROVA_E_FORMAT_NOT_ALLOWED;
    }
  }
  return S_OK;
}

// New controls for each open, so masks and overlays of the previous file do not reach the next. If
// the second creation fails, Open drops the first through CloseLocked.
HRESULT CReaderBridge::AttachControls() {
  HRESULT hr = CMaskControl::CreateInstance(masks_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return COverlayControl::CreateInstance(overlays_.ReleaseAndGetAddressOf());
}

// Waits for running reads to leave the shared lock. Closing with no file open succeeds too, and
// the allowed lists stay as they are.
HRESULT CReaderBridge::Close() noexcept try {
  const std::unique_lock hold(lock_);
  CloseLocked();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The caller must hold the lock exclusively, as Open and Close do; taking it here would lock it
// twice.
void CReaderBridge::CloseLocked() {
  if (inner_) (void)inner_->Close();  // the reader goes whatever its close answers
  inner_.Reset();
  masks_.Reset();
  overlays_.Reset();
}

// Holds the shared lock for the whole call, so the reader stays alive until it returns. With no
// file open the answer is E_FAIL. Exceptions pass through to the handler of the calling method,
// and arguments reach the reader unchecked.
template <typename Call>
HRESULT CReaderBridge::Forward(Call call) {
  const std::shared_lock hold(lock_);
  if (!inner_) return E_FAIL;
  return call(inner_.Get());
}

HRESULT CReaderBridge::GetPath(const wchar_t** path) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetPath(path); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetStreamFormat(RovaStreamFormat* format) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetStreamFormat(format); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetVideoInfo(IRovaVideoInfo** out) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetVideoInfo(out); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetVideoStreamInfo(out); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetTotalFrames(INT* frames) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetTotalFrames(frames); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetAudioInfo(IRovaAudioInfo** out) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetAudioInfo(out); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetAudioStreamInfo(out); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetAudioLength(INT64* sampleFrames) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetAudioLength(sampleFrames); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::Activate(INT active) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->Activate(active); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::GetUserData(IRovaUserData** out) noexcept try {
  return Forward([&](IRovaFileReader* reader) { return reader->GetUserData(out); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Zero has several meanings here: an inactive reader, a reader without IRovaFileReader2, or an
// exception. WakeInner therefore looks at the interface itself and not at this answer.
INT CReaderBridge::IsActive() noexcept try {
  const std::shared_lock hold(lock_);
  const auto state = platform::QueryAs<IRovaFileReader2>(inner_.Get());
  return state ? state->IsActive() : 0;
} catch (...) {
  return 0;
}

void CReaderBridge::WakeInner() {
  // Callers hold the lock and have checked inner_, which is used below without a test. A reader
  // that cannot report its state is left alone.
  const auto state = platform::QueryAs<IRovaFileReader2>(inner_.Get());
  // A reader that cannot wake has no file open, and fails the read itself.
  if (state && state->IsActive() == 0) (void)inner_->Activate(1);
}

// The order matters: wake the reader, clear the time code, read, paint masks, then attach
// overlays. Masks change the pixels and so need the finished picture; overlays are only listed on
// the frame and do not affect the result.
HRESULT CReaderBridge::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept {
  return platform::GuardResult([&] {
    const std::shared_lock hold(lock_);
    if (!inner_) return E_FAIL;
    if (!destination) return E_POINTER;
    WakeInner();
    // A reader that sets no time code leaves none, not the last picture's.
    const RovaTimeCode none{ROVA_TIMECODE_NONE, 0, 0, 0, 0, 0};
    (void)destination->SetTimeCode(&none);  // a frame refuses only a null time code
    HRESULT hr;
    {
      // The block ends the timer right after the read, so time spent on masks and overlays is not
      // charged to the reader.
      CSlowCallLogger timer(log_.Get(), L"m_pFileReader->GetVideoBuffer()");
      hr = inner_->GetVideoBuffer(frame, fourCC, destination, flags);
    }
    if (FAILED(hr)) return hr;
    // Masks are painted only when the caller asks for it with the flag; otherwise the picture goes
    // out without them.
    if (masks_ && (flags & ROVA_READ_APPLY_MASKS)) {
      const HRESULT masked = ApplyMasks(frame, destination);
      if (FAILED(masked)) return masked;
    }
    AttachOverlays(frame, destination);
    return hr;
  });
}

// A picture whose masks could not all be painted is not handed out as if it
// were hidden.
HRESULT CReaderBridge::ApplyMasks(INT frame, IRovaVideoFrame* destination) {
  const auto adapter = platform::QueryAs<IRovaFileReaderMaskAdapter>(masks_.Get());
  if (!adapter) return E_NOINTERFACE;
  // S_FALSE, the answer when no mask ends after this frame, counts as success.
  const HRESULT hr = adapter->ApplyMasks(frame, destination);
  if (FAILED(hr)) log_.Error(L"ApplyMasks() failed : %08x", static_cast<UINT>(hr));
  return hr;
}

// A destination that keeps no overlay list is left as it is. Otherwise its list is emptied even
// when nothing covers the frame, so a reused frame does not show the overlays of an earlier
// picture.
void CReaderBridge::AttachOverlays(INT frame, IRovaVideoFrame* destination) {
  const auto list = platform::QueryAs<IRovaVideoFrameOverlayControl>(destination);
  if (!list) return;
  std::vector<platform::ComPtr<IRovaImageOverlay>> covering;
  const INT count = overlays_ ? overlays_->GetOverlayCount() : 0;
  for (INT i = 0; i < count; ++i) {
    INT start = 0;
    INT end = 0;
    platform::ComPtr<IRovaImageOverlay> image;
    // The control locks each call separately, so entries may be removed between the count and this
    // query. An index that has become too large fails and is skipped.
    if (FAILED(overlays_->GetOverlay(i, &start, &end, image.ReleaseAndGetAddressOf(), nullptr))) continue;
    // A bound of -1 is open. Start -1 with end 100 covers frames 0 to 99, and start 50 with end -1
    // covers everything from 50 on, short of the largest INT.
    if (start == -1) start = 0;
    if (end == -1) end = std::numeric_limits<INT>::max();
    if (start <= frame && frame < end) covering.push_back(std::move(image));
  }
  list->Clear();
  // Only a list out of memory refuses an entry; the picture stays shown.
  for (const auto& image : covering) (void)list->Add(image.Get());
}

HRESULT CReaderBridge::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept
    try {
  const std::shared_lock hold(lock_);
  if (!inner_) return E_FAIL;
  WakeInner();
  // Declared after waking the reader, so the time needed to activate it is not measured.
  CSlowCallLogger timer(log_.Get(), L"m_pFileReader->GetAudioBuffer()");
  return inner_->GetAudioBuffer(position, buffer, count, delivered, option);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Judges the name alone, without a file or the lock, so S_OK is no promise that Open will succeed:
// a still picture, for example, also needs its flag. E_FAIL simply means no.
HRESULT CReaderBridge::IsSupportedExtension(const wchar_t* pathOrExtension) noexcept try {
  if (!pathOrExtension) return E_POINTER;
  return IsOfferedExtension(FileExtension(pathOrExtension)) ? S_OK : E_FAIL;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Repeated calls add to the list. A file that is already open is not checked again; the change
// counts from the next Open.
HRESULT CReaderBridge::AddAllowedVideoFormats(const UINT* codes, INT count) noexcept try {
  return Append(allowedVideo_, codes, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::AddAllowedAudioFormats(const UINT* codes, INT count) noexcept try {
  return Append(allowedAudio_, codes, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CReaderBridge::AddAllowedContainerFormats(const UINT* codes, INT count) noexcept try {
  return Append(allowedContainers_, codes, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// An empty list lifts the restriction and does not forbid everything, so clearing makes the next
// Open accept any video format.
HRESULT CReaderBridge::ClearAllowedVideoFormats() noexcept {
  allowedVideo_.clear();
  return S_OK;
}

HRESULT CReaderBridge::ClearAllowedAudioFormats() noexcept {
  allowedAudio_.clear();
  return S_OK;
}

HRESULT CReaderBridge::ClearAllowedContainerFormats() noexcept {
  allowedContainers_.clear();
  return S_OK;
}
