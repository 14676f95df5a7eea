/*
 * Opens the collected tracks in the timeline player on a worker thread. Run adds the files,
 * applies picture and format settings, calls OpenFiles, then checks the timeline's length and
 * works out the recording's start. While OpenFiles runs, the player calls back into OnStatus,
 * which counts files, collects error texts and passes on a cancel. The lock guards the error list
 * shared with the dialog, and the thread holds a reference to the job, so the job can outlive the
 * dialog.
 */
#include "JovFilePlayer/frame/openflow/COpenFileJob.h"

#include "JovFilePlayer/frame/openflow/OpenFlags.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "RovaMediaFormat.h"
#include "RovaVideoInfo.h"
#include "common/time/FileTimes.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

constexpr INT kFeatureFormatLists = 45;
constexpr UINT kStringUnableToOpen = 136;
constexpr UINT kStringTimelineTooLong = 339;
constexpr UINT kStringFrameRateMismatch = 359;
constexpr LONGLONG kFileTimeOf1970 = 116444736000000000LL;

// Accepts both kinds of slash: "C:\a/b.mp4" gives "b.mp4". A path without either is returned
// whole.
std::wstring FileName(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

INT TrackCount(const COpenFileTracks& tracks) { return static_cast<INT>(tracks.Tracks().size()); }

}  // namespace

// The settings are copied as plain values, so the worker does not go back to the settings object
// for them; a null one leaves settings_ empty, and the picture settings and length check are then
// skipped. Members are initialised in the order the class declares them, so tracks_, which takes
// over the parameter, must be declared before totalFiles_.
COpenFileJob::COpenFileJob(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
                           IRovaTimeLineFilePlayer* player, std::shared_ptr<COpenFileTracks> tracks,
                           bool usesContentParser, HWND dialog)
    : product_(product),
      log_(log),
      settings_(settings ? std::optional<TakenSettings>(TakenSettings{settings->GetDeinterlaceType(),
                                                                      settings->GetPauseFieldType(),
                                                                      settings->GetTimeLineMaxDurationHour()})
                         : std::nullopt),
      openFlags_(MakeOpenFlags(log_, product, settings, usesContentParser)),
      player_(player),
      tracks_(std::move(tracks)),
      dialog_(dialog),
      totalFiles_(tracks_->TotalFileCount()) {}

COpenFileJob::~COpenFileJob() {
  // The last reference goes on the worker itself when the dialog stopped
  // waiting for it: a thread cannot join itself, so it ends detached.
  if (worker_.joinable()) worker_.detach();
}

// The job must already be owned by a shared_ptr, as shared_from_this needs one, and may be started
// once only: assigning to a thread that is still joinable ends the program.
HRESULT COpenFileJob::Start() {
  try {
    worker_ = std::thread([self = shared_from_this()] { self->Run(); });
  } catch (const std::system_error&) {
    // No Run will set the event, so it is set here.
    ended_.Set();
    return E_FAIL;
  }
  return S_OK;
}

// True when the worker has ended or was never started. On a timeout the thread is detached and the
// result is false; a further call then returns true at once, because a detached thread is no
// longer joinable.
bool COpenFileJob::WaitForEnd(DWORD timeoutMs) {
  if (!worker_.joinable()) return true;
  if (ended_.Wait(timeoutMs) != WAIT_OBJECT_0) {
    worker_.detach();
    return false;
  }
  worker_.join();
  return true;
}

std::vector<std::wstring> COpenFileJob::Errors() {
  CAutoLock held(&lock_);
  return errors_;
}

void COpenFileJob::Run() {
  platform::SetCurrentThreadName(L"OpenFileThread");
  log_.Info(L"open file thread");
  AddFiles();
  if (const auto preview = QueryAs<IRovaPlayerPreviewControl>(player_.Get()); preview && settings_) {
    for (INT track = 0; track < TrackCount(*tracks_); ++track) {
      // Refused only for a track beyond the player's slots, which has no picture.
      (void)preview->SetTrackDeinterlace(track, settings_->deinterlace);
      (void)preview->SetTrackPauseField(track, settings_->pauseField);
    }
  }
  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureFormatLists)) {
    if (const auto formats = QueryAs<IRovaTimeLineFilePlayer5>(player_.Get())) {
      constexpr INT kVideo[] = {RovaVideo_H264, RovaVideo_Hevc};
      constexpr INT kContainers[] = {RovaContainer_Mp4, RovaContainer_MpegTs};
      // Fixed lists of known codes: nothing to refuse.
      (void)formats->AddAllowedVideoFormats(kVideo, 2);
      (void)formats->AddAllowedContainerFormats(kContainers, 2);
    }
  }
  // The context is the raw this, which stays valid because the thread's lambda holds a reference
  // for as long as Run lasts.
  HRESULT result =
      player_->OpenFiles(&COpenFileJob::OnOpenStatus, reinterpret_cast<UINT64>(this), openFlags_, &cancel_);
  // Kept apart from the local result because CheckTimelineLength may still turn result_ into a
  // failure; the record start below depends on the final value.
  result_ = result;
  if (SUCCEEDED(result)) {
    // A track the player did not build takes no tag; it has no files to tell apart.
    for (INT track = 0; track < TrackCount(*tracks_); ++track)
      (void)player_->SetTrackTag(track, static_cast<UINT64>(static_cast<ULONG>(tracks_->Tracks()[track]->channelId)));
    CheckTimelineLength();
  }
  if (SUCCEEDED(result_) && tracks_->FirstMovieFileTime()) LearnRecordStart();
  // Fills the bar even when fewer files were reported than expected. Both messages are posted, so
  // the worker does not wait for a dialog that may itself be waiting for ended_.
  platform::ui::PostMessage(dialog_, WM_WORK_PROGRESS, static_cast<WPARAM>(totalFiles_), 0);
  platform::ui::PostMessage(dialog_, WM_WORK_DONE, 0, 0);
  ended_.Set();
}

// Failures here are logged and the loop goes on, so a refused file does not keep the others from
// being added. Cancel is looked at once per track, not per file.
void COpenFileJob::AddFiles() {
  if (FAILED(player_->SetTrackCount(TrackCount(*tracks_))))
    log_.Error(L"track count not taken : %d", TrackCount(*tracks_));
  const auto sections = QueryAs<IRovaTimeLineFilePlayer4>(player_.Get());
  for (INT track = 0; track < TrackCount(*tracks_); ++track) {
    log_.Info(L"track : %d", track);
    if (cancel_.Wait(0) == WAIT_OBJECT_0) break;
    for (const MOVIE_FILE_INFO_PTR& file : tracks_->Tracks()[track]->files) {
      const wchar_t* path = file->path.c_str();
      HRESULT added = S_OK;
      // A section in time is preferred to one in frames. Time counts in 27 MHz ticks, so an offset
      // of 54000000 is two seconds. When the player lacks the section interface, the file is added
      // whole.
      if (file->sectionTime && sections) {
        added = sections->AddFileSection64(track, file->start, file->sectionTime->in, file->sectionTime->duration, path,
                                           nullptr, file->fileTag);
        log_.Info(L"add file. pos : %I64d, file : %s, offset(27MHz) : %I64d, duration(27MHz) : %I64d", file->start,
                  path, file->sectionTime->in, file->sectionTime->duration);
      } else if (file->sectionFrames && sections) {
        added = sections->AddFileSection32(track, file->start, file->sectionFrames->first, file->sectionFrames->count,
                                           path, nullptr, file->fileTag);
        log_.Info(L"add file. pos : %I64d, file : %s, offset(frame) : %d, duration(frame) : %d", file->start, path,
                  file->sectionFrames->first, file->sectionFrames->count);
      } else {
        added = player_->AddFile(track, file->start, path, nullptr, file->fileTag);
        log_.Info(L"add file. pos : %I64d, file : %s", file->start, path);
      }
      if (FAILED(added)) log_.Error(L"file not added to track %d : %s", track, path);
    }
  }
}

// Fails an open whose timeline is longer than the settings allow. If the frame count, output
// format or settings cannot be had, the length goes unchecked and the result stands.
void COpenFileJob::CheckTimelineLength() {
  INT frames = 0;
  ComPtr<IRovaVideoInfo> format;
  if (FAILED(player_->GetTotalFrameCount(&frames)) ||
      FAILED(player_->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) || !format || !settings_)
    return;
  // The rate is a packed fraction, numerator in the low 32 bits and denominator in the high: 29.97
  // fps is 30000 low and 1001 high.
  const UINT64 rate = format->GetFrameRate();
  const INT64 numerator = static_cast<INT64>(rate & 0xFFFFFFFF);
  const INT64 denominator = static_cast<INT64>(rate >> 32);
  if (numerator <= 0 || denominator <= 0) return;
  const INT maximumHours = settings_->maximumHours;
  // At 24 hours and 30000/1001 the limit is 24 * 30000 * 3600 / 1001 = 2589410 frames, and one
  // more is too long. The product, 2592000000, does not fit a signed 32-bit integer, hence the
  // INT64.
  if (frames <= INT64{maximumHours} * numerator * 3600 / denominator) return;
  const double hours = static_cast<double>(denominator) * frames / static_cast<double>(numerator) / 3600.0;
  const std::wstring message = FormatPlayerString(kStringTimelineTooLong, hours, maximumHours);
  {
    CAutoLock held(&lock_);
    errors_.push_back(message);
  }
  log_.Error(L"%s", message.c_str());
  result_ = E_FAIL;
}

// Takes the first movie's file time as the end of its recording and subtracts its length. 300
// frames at 30/1 last 10 seconds, so a file time of 10:00:10 gives a start of 10:00:00. If the
// length cannot be read it counts as zero and the file time itself is the start. The caller must
// have checked that FirstMovieFileTime holds a value.
void COpenFileJob::LearnRecordStart() {
  const LONGLONG local = LocalFileTimeOfUtcTicks(*tracks_->FirstMovieFileTime());
  ComPtr<IRovaFileReader> reader;
  ComPtr<IRovaVideoInfo> format;
  INT frames = 0;
  LONGLONG lengthSeconds = 0;
  if (SUCCEEDED(player_->GetFileInfo(0, 0, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)) && reader &&
      SUCCEEDED(reader->GetTotalFrames(&frames)) && SUCCEEDED(reader->GetVideoInfo(format.ReleaseAndGetAddressOf())) &&
      format) {
    const UINT64 rate = format->GetFrameRate();
    const LONGLONG numerator = static_cast<LONGLONG>(rate & 0xFFFFFFFF);
    const LONGLONG denominator = static_cast<LONGLONG>(rate >> 32);
    // Integer division drops the part second: 1000 frames at 30000/1001 count as 33 seconds.
    if (numerator > 0) lengthSeconds = LONGLONG{frames} * denominator / numerator;
  }
  // A file time before 1970 leaves the record start unset.
  if (local < kFileTimeOf1970) return;
  if (const std::optional<SYSTEMTIME> start = SystemTimeOfFileTime(local - lengthSeconds * kFileTimeTicksPerSecond))
    tracks_->SetRecordStartTime(*start);
}

// Turns the player's plain callback into a member call; context is the pointer Run passed to
// OpenFiles.
INT COpenFileJob::OnOpenStatus(RovaFileOpenStatusInfo* info, UINT64 context) {
  auto* job = reinterpret_cast<COpenFileJob*>(context);
  return job && info ? job->OnStatus(*info) : S_OK;
}

INT COpenFileJob::OnStatus(const RovaFileOpenStatusInfo& info) {
  CAutoLock held(&lock_);
  const std::wstring path = info.path ? info.path : L"";
  switch (info.status) {
    case ParseStart:
      // Counts files as their parsing starts, so the first report already shows 1.
      platform::ui::PostMessage(dialog_, WM_WORK_PROGRESS, static_cast<WPARAM>(++progress_), 0);
      break;
    case ParseDone:
      log_.Info(L"RovaFileOpenStatus::ParseDone : %s", path.c_str());
      break;
    case ParseError:
      // The user's list gets the bare file name, the log the full path.
      errors_.push_back(FormatPlayerString(kStringUnableToOpen, FileName(path).c_str()));
      log_.Warn(L"RovaFileOpenStatus::ParseError : %s", path.c_str());
      break;
    case FormatNotMatch:
      errors_.push_back(FormatPlayerString(kStringFrameRateMismatch, FileName(path).c_str()));
      log_.Warn(L"RovaFileOpenStatus::FormatNotMatch : %s", path.c_str());
      break;
    default:
      break;
  }
  // Tested last, after any wait for the lock, so a cancel confirmed during that wait takes effect
  // in this same report.
  return cancel_.Wait(0) == WAIT_OBJECT_0 ? E_ABORT : S_OK;
}
