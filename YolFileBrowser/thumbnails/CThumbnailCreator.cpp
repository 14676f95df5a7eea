/*
 * Makes and finds the JPEG thumbnails of clips, in a single and a multiple form. CreateThumbnail
 * decodes frames from the movie files; when that fails it falls back to a sound-recording picture,
 * then to the chapters' stills, then to a failure message. SaveJpegFile writes a picture, after
 * which its path is recorded in the clip and a copy is tried into the product's folder. Init must
 * run before sound recordings can be drawn, because it makes their picture. The stop event is
 * polled between steps, and E_ABORT ends the work without a fallback.
 */
#include "YolFileBrowser/thumbnails/CThumbnailCreator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <filesystem>
#include <map>

#include "RovaLogger.h"
#include "RovaReader.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/thumbnails/ThumbnailDownload.h"
#include "YolFileBrowser/thumbnails/ThumbnailGeometry.h"
#include "common/files/BoundedFileName.h"
#include "common/files/FileAccess.h"
#include "common/files/FolderTree.h"
#include "common/log/RovaLoggerHelper.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"

using platform::ComPtr;
namespace fs = std::filesystem;

namespace {

constexpr int kMultipleWidth = kThumbnailCellWidth * kThumbnailCells;
// The largest server picture decoded, in pixels.
constexpr qint64 kLargestServerPicture = 64LL * 1024 * 1024;

std::wstring RecordedPath(IYolClipAdditionalInfo* info, INT kind) {
  LPCWSTR path = kind == kSingleThumbnail ? info->GetSingleThumbnail() : info->GetMultipleThumbnail();
  return path ? path : L"";
}

[[nodiscard]] HRESULT RecordPath(IYolClipAdditionalInfo* info, INT kind, const std::wstring& path) {
  return kind == kSingleThumbnail ? info->SetSingleThumbnail(path.c_str()) : info->SetMultipleThumbnail(path.c_str());
}

// Makes the missing folders of the path private to the user (0700), as
// the data folder they are made in.
void MakePrivateFolders(const fs::path& folder) {
  // For /a/b/c the loop tries /, /a, /a/b and /a/b/c in turn. On a folder that exists mkdir fails,
  // which is ignored and leaves its mode alone; a folder that cannot be made shows later, when a
  // file in it is opened.
  fs::path partial;
  for (const auto& part : folder) {
    partial /= part;
    ::mkdir(partial.c_str(), 0700);
  }
}

std::wstring FileNameOf(std::wstring path) {
  while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Far above any still a recorder writes, low enough to hold in memory.
constexpr size_t kMostStillBytes = 256 * 1024 * 1024;

// Stills may lie on a share that is not mounted, so they are read through
// the file access layer and decoded from memory.
QImage LoadPicture(const std::wstring& path) {
  std::string bytes;
  if (ReadWholeFile(path, bytes, kMostStillBytes) != 0) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

QImage BlackPicture(int width) {
  QImage picture(width, kThumbnailHeight, QImage::Format_ARGB32);
  picture.fill(Qt::black);
  return picture;
}

// The image fitted whole and centred into the rectangle.
void DrawFitted(QPainter& painter, const QImage& image, const QRect& cell) {
  if (image.isNull() || image.height() == 0) return;
  // In a cell 200 wide and 100 high, a square picture becomes 100 by 100 and starts 50 from the
  // cell's left edge. Smaller pictures are scaled up as well, and the uncovered part keeps its
  // background.
  const QImage scaled = image.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  painter.drawImage(cell.x() + (cell.width() - scaled.width()) / 2, cell.y() + (cell.height() - scaled.height()) / 2,
                    scaled);
}

QRect Cell(int index) { return {index * kThumbnailCellWidth, 0, kThumbnailCellWidth, kThumbnailHeight}; }

// The picture of a sound recording: a note over the words.
QImage AudioClipPicture() {
  QImage picture = BlackPicture(kThumbnailCellWidth);
  picture.fill(QColor(0x43, 0x43, 0x43));
  QPainter painter(&picture);
  painter.setPen(QColor(192, 192, 192));
  QFont note = painter.font();
  note.setPixelSize(110);
  painter.setFont(note);
  painter.drawText(QRect(0, 0, kThumbnailCellWidth, 160), Qt::AlignCenter, QString(QChar(0x266A)));
  QFont caption = painter.font();
  caption.setPixelSize(30);
  painter.setFont(caption);
  painter.drawText(QRect(0, 150, kThumbnailCellWidth, 60), Qt::AlignCenter, QStringLiteral("Audio Clip"));
  return picture;
}

bool IsSet(platform::Event* stop) { return stop && stop->Wait(0) == WAIT_OBJECT_0; }

}  // namespace

// The arguments of one CreateThumbnail call, shared by its steps. clip and stop are borrowed and
// must outlive the call; stop may be null, and then nothing interrupts the work. info is a counted
// reference to another interface of the same clip.
struct CThumbnailCreator::Job {
  HWND window;
  INT kind;
  INT clipIndex;
  IYolClipInfo* clip;
  ComPtr<IYolClipAdditionalInfo> info;
  platform::Event* stop;
  std::wstring folder;

  bool Stopped() const { return IsSet(stop); }
  void Progress(LPARAM percent) const {
    platform::ui::PostMessage(window, WM_CLIP_THUMBNAIL_PROGRESS, static_cast<WPARAM>(clipIndex), percent);
  }
  std::vector<std::wstring> MovieFiles() const {
    std::vector<std::wstring> files;
    for (LONG i = 0; i < clip->GetMovieFileCount(); ++i)
      if (LPCWSTR path = clip->GetMovieFilePath(static_cast<ULONG>(i))) files.emplace_back(path);
    return files;
  }
  std::wstring Title() const { return clip->GetTitle() ? clip->GetTitle() : L""; }
};

// Both pointers may be null. Without a product no copies are made; without settings the start time
// is 1, at most 30 files are read for a multiple thumbnail and the reader type is 1.
CThumbnailCreator::CThumbnailCreator(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings)
    : product_(product), settings_(std::move(settings)) {}

CThumbnailCreator::~CThumbnailCreator() = default;

LONG CThumbnailCreator::Init(IJovLogWriter* log) {
  log_ = CJovLog(log);
  if (product_ && product_->GetBrowserThumbnailFolder() && *product_->GetBrowserThumbnailFolder()) {
    const fs::path folder = platform::PathFromWide(product_->GetBrowserThumbnailFolder());
    MakePrivateFolders(folder);
    SetEveryoneFullAccess(platform::WideFromPath(folder));
  }
  // Emptied first so that a second Init does not pile up pictures. CreateAudioClipThumbnail uses
  // entry 0 and gives up while the list is empty.
  placeholders_.clear();
  placeholders_.push_back(std::make_shared<QImage>(AudioClipPicture()));
  return 0;
}

// The name carries the picture's size, the cell count, the poster frame and the clip's checksum,
// so a change of either of the last two leads to a new file. A project trip.v2.prj with poster
// frame 90 and checksum 4660 gives the stem trip.v2 and a suffix ending in _0000005a_00001234.jpg;
// a poster frame of -1 is written as ffffffff.
std::wstring CThumbnailCreator::GetThumbnailFilePath(INT kind, IYolClipInfo* clip, IYolClipAdditionalInfo* info,
                                                     const std::wstring& folder) {
  std::wstring name = FileNameOf(clip->GetProjectPath() ? clip->GetProjectPath() : L"");
  if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  const std::wstring suffix = platform::FormatWide(
      L"_%dx%dx%d_%08x_%08x.jpg", kThumbnailCellWidth, kThumbnailHeight, kind == kSingleThumbnail ? 1 : kThumbnailCells,
      static_cast<UINT>(info->GetPosterFrame()), static_cast<UINT>(clip->GetCheckSum()));
  return folder + L"/" + BoundedStem(name, suffix) + suffix;
}

std::wstring CThumbnailCreator::CopyPathOf(INT kind, IYolClipAdditionalInfo* info) const {
  const std::wstring recorded = RecordedPath(info, kind);
  if (recorded.empty() || !product_ || !product_->GetBrowserThumbnailFolder() ||
      !*product_->GetBrowserThumbnailFolder())
    return {};
  const std::wstring name =
      IsServerThumbnailPath(recorded) ? ServerThumbnailFileName(platform::WideToUtf8(recorded)) : FileNameOf(recorded);
  return std::wstring(product_->GetBrowserThumbnailFolder()) + L"/" + name;
}

// Looks for a finished thumbnail under the name that fits the clip now; E_FAIL tells that none is
// there. If the clip records another path, the record is corrected. On success updated is 1 when
// the record changed or a copy was made.
HRESULT CThumbnailCreator::CheckThumbnailFile(INT kind, IYolClipInfo* clip, const std::wstring& folder, INT* updated) {
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  if (!info) return E_NOINTERFACE;
  const std::wstring cached = GetThumbnailFilePath(kind, clip, info.Get(), folder);
  std::error_code error;
  if (!fs::exists(platform::PathFromWide(cached), error)) return E_FAIL;
  INT changed = 0;
  if (RecordedPath(info.Get(), kind) != cached) {
    if (HRESULT hr = RecordPath(info.Get(), kind, cached); FAILED(hr)) return hr;
    changed = 1;
  }
  INT copied = 0;
  CopyThumbnailFile(kind, clip, &copied);
  if (updated) *updated = changed | copied;
  return S_OK;
}

// S_OK does not mean that a file was copied: it is also returned when the copy exists already and
// when copying fails, which is only logged. copied is 1 only after a new copy. E_FAIL means that
// there is no path to copy to.
HRESULT CThumbnailCreator::CopyThumbnailFile(INT kind, IYolClipInfo* clip, INT* copied) {
  if (copied) *copied = 0;
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  if (!info) return E_NOINTERFACE;
  const std::wstring copy = CopyPathOf(kind, info.Get());
  if (copy.empty()) return E_FAIL;
  std::error_code error;
  if (fs::exists(platform::PathFromWide(copy), error)) return S_OK;
  const std::wstring from = RecordedPath(info.Get(), kind);
  // An existing copy is never overwritten.
  if (!fs::copy_file(platform::PathFromWide(from), platform::PathFromWide(copy), fs::copy_options::none, error)) {
    log_.Error(L"Thumbnail file copy error - from %s to %s", PathForLog(from.c_str()).c_str(), copy.c_str());
    return S_OK;
  }
  SetEveryoneFullAccess(copy);
  if (copied) *copied = 1;
  return S_OK;
}

HRESULT CThumbnailCreator::GetSingleThumbnailCopyPath(IYolClipInfo* clip, std::wstring& path) {
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  if (!info) return E_NOINTERFACE;
  path = CopyPathOf(kSingleThumbnail, info.Get());
  return path.empty() ? E_FAIL : S_OK;
}

HRESULT CThumbnailCreator::GetMultipleThumbnailCopyPath(IYolClipInfo* clip, std::wstring& path) {
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  if (!info) return E_NOINTERFACE;
  path = CopyPathOf(kMultipleThumbnail, info.Get());
  return path.empty() ? E_FAIL : S_OK;
}

// Tries real frames first and works down to a picture that needs no input. The fallbacks write
// both kinds, whichever was asked for, while the normal way writes just that kind. A failed save
// of real frames is returned without trying a fallback.
HRESULT CThumbnailCreator::CreateThumbnail(HWND window, INT kind, INT clipIndex, IYolClipInfo* clip,
                                           platform::Event* stop, const std::wstring& folder) {
  Job job{window, kind, clipIndex, clip, platform::QueryAs<IYolClipAdditionalInfo>(clip), stop, folder};
  if (!clip || !job.info) return E_FAIL;
  if (job.Stopped()) return E_ABORT;
  const std::wstring path = GetThumbnailFilePath(kind, clip, job.info.Get(), folder);
  // A picture that could not be saved is not made again, at every look of
  // the view, from a whole parse of the recording.
  if (unsaved_.contains(path)) return E_FAIL;
  job.Progress(0);
  QImage picture;
  const HRESULT made =
      kind == kSingleThumbnail ? CreateSingleThumbnail(job, picture) : CreateMultipleThumbnail(job, picture);
  // A stop must not reach the fallbacks, or a half-done clip could be given a failure picture that
  // later looks take for its thumbnail.
  if (made == E_ABORT) return E_ABORT;
  if (SUCCEEDED(made)) {
    const HRESULT saved = SaveJpegFile(path, picture);
    if (FAILED(saved)) {
      unsaved_.insert(path);
      return saved;
    }
    // Recorded only once the file is written, and before the copy, since CopyThumbnailFile takes
    // its source from the record.
    if (HRESULT hr = RecordPath(job.info.Get(), kind, path); FAILED(hr)) return hr;
    CopyThumbnailFile(kind, clip, nullptr);
    return saved;
  }
  // Every clip ends with two thumbnail files.
  const HRESULT audio = CreateAudioClipThumbnail(job);
  if (audio == E_ABORT) return E_ABORT;
  if (FAILED(audio) && FAILED(CreateStillImageThumbnail(job))) return CreateFailureThumbnail(job);
  return S_OK;
}

HRESULT CThumbnailCreator::OpenMovieFile(IRovaFileReader* reader, const wchar_t* path, platform::Event* stop) {
  log_.Info(L"start movie file parse : %s", path);
  FileFacts facts;
  if (PathFacts(path, facts) != 0) {
    log_.Error(L"file attribute is invalid. file may not exist");
    return E_FAIL;
  }
  UINT flags = RovaOpen_Still;
  // A type outside 0 to 4 gets the same flags as type 1. The two settings after the switch add to
  // the chosen flags and do not replace them.
  switch (settings_ ? settings_->GetParseFileReaderType() : 1) {
    case 0:
      flags = RovaOpen_Still | RovaOpen_OldSdkReaderFirst;
      log_.Debug(L"use MainConcept old file reader");
      break;
    case 1:
      log_.Debug(L"use MainConcept new file reader");
      break;
    case 2:
      flags = RovaOpen_Still | RovaOpen_Nvdec;
      log_.Debug(L"use NVDEC file reader");
      break;
    case 3:
      flags = RovaOpen_Still | RovaOpen_QuickSync;
      log_.Debug(L"use QSV file reader");
      break;
    case 4:
      flags = RovaOpen_Still | RovaOpen_LowLevelFirst;
      log_.Debug(L"use MainConcept native file reader");
      break;
    default:
      break;
  }
  if (settings_ && settings_->GetParseFileReaderUseTimeBasedSeek()) flags |= RovaOpen_TimeAddressed;
  if (settings_ && !settings_->GetParseFileReaderUseIndexMode()) flags |= RovaOpen_NoIndexMode;
  const HRESULT opened = reader->Open(path, flags, nullptr, stop);
  // The stop is looked at before the result, whatever code the open gave. Callers know a stop by
  // E_ABORT and would take another failure as an unreadable file.
  if (IsSet(stop)) return E_ABORT;
  if (SUCCEEDED(opened))
    log_.Info(L"file parse succeeded");
  else
    log_.Warn(L"file parse error");
  return opened;
}

// Decodes one frame into system memory and paints it into the cell of picture whose left edge is
// x. The frame number counts from the start of this reader's file, so callers first convert a
// position in the whole recording.
HRESULT CThumbnailCreator::DrawFrame(IRovaFileReader* reader, INT frame, QImage& picture, int x) {
  ComPtr<IRovaVideoInfo> format;
  if (FAILED(reader->GetVideoInfo(format.ReleaseAndGetAddressOf()))) return E_FAIL;
  ComPtr<IRovaLogger> logger;
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelper(log_.Get(), logger.ReleaseAndGetAddressOf());
  ComPtr<IRovaVideoFrame> decoded;
  if (FAILED(CreateRovaSystemMemoryVideoFrame(decoded.ReleaseAndGetAddressOf(), format.Get(), logger.Get())) ||
      FAILED(reader->GetVideoBuffer(frame, VideoFourCC_BGR4, decoded.Get(), 0)))
    return E_FAIL;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(decoded.Get());
  ComPtr<IRovaVideoInfo> shape;
  BYTE* pixels = nullptr;
  INT width = 0, stride = 0, height = 0;
  if (!memory || FAILED(memory->GetPlanePointer(0, &pixels)) ||
      FAILED(memory->GetPlaneLayout(0, &width, &stride, &height)) ||
      FAILED(decoded->GetVideoInfo(shape.ReleaseAndGetAddressOf())) || !pixels || width <= 0 || height <= 0)
    return E_FAIL;
  // Width in the layout counts samples of four bytes. The picture is scaled
  // straight from the decoded (or filtered) memory, which outlives it.
  const int rowBytes = width * 4;
  std::vector<std::uint8_t> filtered;
  const BYTE* rows = pixels;
  // Only field orders 0 and 1 pass through the line filter. The filtered buffer is laid out with
  // the stride of the source, so the image below is built the same way on either one.
  if (shape->GetFieldOrder() == 0 || shape->GetFieldOrder() == 1) {
    filtered.resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
    FilterInterlacedLines(pixels, stride, rowBytes, height, filtered.data());
    rows = filtered.data();
  }
  const QImage image(rows, width, height, stride, QImage::Format_RGB32);
  // One 64-bit value holds both numbers of the ratio: 0x0000000400000003 is split into 3 from the
  // low half, passed first, and 4 from the high half.
  const UINT64 aspect = shape->GetPixelAspectRatio();
  const QRect target = FitInCell(x, width, height, static_cast<std::uint32_t>(aspect & 0xFFFFFFFFu),
                                 static_cast<std::uint32_t>(aspect >> 32));
  // This painter ends with the call, which lets the next call open its own on the same picture; Qt
  // allows one active painter per image.
  QPainter painter(&picture);
  painter.drawImage(target.topLeft(), image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return S_OK;
}

// Finds the file that holds the wanted position by walking through the files and subtracting the
// length of each one passed. With files of 100 and 200 frames, position 130 becomes frame 30 of
// the second file.
HRESULT CThumbnailCreator::CreateSingleThumbnail(Job& job, QImage& picture) {
  const std::vector<std::wstring> files = job.MovieFiles();
  if (files.empty()) {
    log_.Info(L"CreateSingleThumbnail error - no movie file : %s", job.Title().c_str());
    return E_FAIL;
  }
  std::int64_t position = job.info->GetPosterFrame();
  ComPtr<IRovaFileReader> first;
  ComPtr<IRovaFileReader> chosen;
  std::int64_t chosenFrame = 0;
  for (size_t i = 0; i < files.size() && !chosen; ++i) {
    if (job.Stopped()) return E_ABORT;
    ComPtr<IRovaFileReader> reader;
    if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) continue;
    const HRESULT opened = OpenMovieFile(reader.Get(), files[i].c_str(), job.stop);
    if (opened == E_ABORT || job.Stopped()) return E_ABORT;
    if (FAILED(opened)) {
      log_.Warn(L"CThumbnailCreator - cannot file open %s\n", PathForLog(files[i].c_str()).c_str());
      if (opened == E_OUTOFMEMORY) return E_OUTOFMEMORY;
      if (i + 1 == files.size()) return E_FAIL;
      continue;
    }
    RovaStreamFormat format{};
    ComPtr<IRovaVideoInfo> video;
    // A file that opens but has no video ends the search, and the failure sends CreateThumbnail on
    // to the sound-recording picture.
    if (FAILED(reader->GetStreamFormat(&format)) || format.video == RovaVideo_None ||
        FAILED(reader->GetVideoInfo(video.ReleaseAndGetAddressOf())))
      return E_FAIL;
    if (!first) first = reader;
    // -1 stands for no poster frame. The start time is then turned into frames with the rate of
    // the first file that opened: a start time of 2 at 30 whole frames a second gives 60.
    if (position == -1)
      position = (settings_ ? settings_->GetThumbnailStartTime() : 1) * WholeFramesPerSecond(video->GetFrameRate());
    INT count = 0;
    if (FAILED(reader->GetTotalFrames(&count))) continue;
    if (position < count) {
      chosen = reader;
      chosenFrame = position;
    } else {
      position -= count;
    }
  }
  // When no file held the position, frame 0 of the first file that opened is used, as chosenFrame
  // is still 0.
  if (!chosen) chosen = first;
  if (!chosen) {
    log_.Warn(L"CThumbnailCreator - all file open failed\n%s", job.Title().c_str());
    return E_FAIL;
  }
  picture = BlackPicture(kThumbnailCellWidth);
  job.Progress(0);
  return DrawFrame(chosen.Get(), static_cast<INT>(chosenFrame), picture, 0);
}

// Lays the readable files end to end as one run of frames, picks one frame per cell and draws each
// from the file it falls in. The readers stay open until the last cell is drawn, so no file is
// parsed twice.
HRESULT CThumbnailCreator::CreateMultipleThumbnail(Job& job, QImage& picture) {
  const std::vector<std::wstring> files = job.MovieFiles();
  if (files.empty()) {
    log_.Info(L"CreateMultipleThumbnail error - no movie file : %s", job.Title().c_str());
    return E_FAIL;
  }
  log_.Info(L"open movie file for thumbnail");
  const size_t limit = std::min<size_t>(
      files.size(),
      static_cast<size_t>(std::max<INT>(0, settings_ ? settings_->GetMaxReadFileCountForThumbnail() : 30)));
  // Entry n is the first frame of file n and the last entry is the total, so there is one more
  // than in paths: files of 100 and 200 frames give 0, 100, 300.
  std::vector<std::int64_t> starts = {0};
  std::vector<std::wstring> paths;
  std::map<size_t, ComPtr<IRovaFileReader>> readers;
  std::int64_t total = 0;
  for (size_t i = 0; i < limit; ++i) {
    if (job.Stopped()) return E_ABORT;
    ComPtr<IRovaFileReader> reader;
    if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) continue;
    const HRESULT opened = OpenMovieFile(reader.Get(), files[i].c_str(), job.stop);
    if (opened == E_ABORT || job.Stopped()) return E_ABORT;
    if (FAILED(opened)) {
      log_.Warn(L"CThumbnailCreator - cannot file open %s", PathForLog(files[i].c_str()).c_str());
      if (opened == E_OUTOFMEMORY) return E_OUTOFMEMORY;
      // An unreadable file is passed over, as for the single thumbnail.
      continue;
    }
    RovaStreamFormat format{};
    ComPtr<IRovaVideoInfo> video;
    if (FAILED(reader->GetStreamFormat(&format)) || format.video == RovaVideo_None ||
        FAILED(reader->GetVideoInfo(video.ReleaseAndGetAddressOf())))
      return E_FAIL;
    INT count = 0;
    // Files without frames are left out, which keeps starts rising from entry to entry.
    if (FAILED(reader->GetTotalFrames(&count)) || count <= 0) continue;
    total += count;
    starts.push_back(total);
    // The key is the index that the path receives in the next line, so this must come before the
    // push_back.
    readers[paths.size()] = reader;
    paths.push_back(files[i]);
  }
  if (paths.empty()) return E_FAIL;
  ComPtr<IRovaVideoInfo> keptFormat;
  if (FAILED(readers[0]->GetVideoInfo(keptFormat.ReleaseAndGetAddressOf())) || !keptFormat) return E_FAIL;
  const std::int64_t start =
      (settings_ ? settings_->GetThumbnailStartTime() : 1) * WholeFramesPerSecond(keptFormat->GetFrameRate());
  const std::vector<std::int64_t> frames = MultipleThumbnailFrames(total, start, job.info->GetPosterFrame());
  picture = BlackPicture(kMultipleWidth);
  for (int cell = 0; cell < kThumbnailCells; ++cell) {
    job.Progress((cell + 1) * 100 / kThumbnailCells);
    if (job.Stopped()) return E_ABORT;
    // frames needs an entry for each cell, as the index is not checked. With starts of 0, 100 and
    // 300, frame 130 is found in file 1 and drawn as its frame 30.
    const std::int64_t frame = frames[static_cast<size_t>(cell)];
    size_t file = 0;
    while (file < paths.size() && !(frame >= starts[file] && frame < starts[file + 1])) ++file;
    // A frame outside the files leaves its cell black, and the other cells are still drawn.
    if (file == paths.size()) continue;
    if (FAILED(DrawFrame(readers[file].Get(), static_cast<INT>(frame - starts[file]), picture,
                         cell * kThumbnailCellWidth)))
      return E_FAIL;
  }
  return S_OK;
}

// Serves the fallbacks, which have pictures for both kinds. A kind that cannot be saved or
// recorded is passed over without holding up the other.
void CThumbnailCreator::SaveBoth(Job& job, const QImage& single, const QImage& multiple) {
  for (const INT kind : {kSingleThumbnail, kMultipleThumbnail}) {
    const std::wstring path = GetThumbnailFilePath(kind, job.clip, job.info.Get(), job.folder);
    if (FAILED(SaveJpegFile(path, kind == kSingleThumbnail ? single : multiple)) ||
        FAILED(RecordPath(job.info.Get(), kind, path)))
      continue;
    CopyThumbnailFile(kind, job.clip, nullptr);
  }
}

// Judges the recording by its first file alone: that one must open, have sound and have no video,
// else E_FAIL lets the next fallback try.
HRESULT CThumbnailCreator::CreateAudioClipThumbnail(Job& job) {
  const std::vector<std::wstring> files = job.MovieFiles();
  if (files.empty() || placeholders_.empty() || job.Stopped()) return job.Stopped() ? E_ABORT : E_FAIL;
  ComPtr<IRovaFileReader> reader;
  if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) return E_FAIL;
  const HRESULT opened = OpenMovieFile(reader.Get(), files[0].c_str(), job.stop);
  if (opened == E_ABORT) return E_ABORT;
  RovaStreamFormat format{};
  if (FAILED(opened) || FAILED(reader->GetStreamFormat(&format)) || format.video != RovaVideo_None ||
      format.audio == RovaAudio_None)
    return E_FAIL;
  const QImage& note = *placeholders_[0];
  QImage single = BlackPicture(kThumbnailCellWidth);
  QImage multiple = BlackPicture(kMultipleWidth);
  {
    QPainter painter(&single);
    DrawFitted(painter, note, Cell(0));
  }
  QPainter painter(&multiple);
  for (int cell = 0; cell < kThumbnailCells; ++cell) {
    job.Progress((cell + 1) * 100 / kThumbnailCells);
    DrawFitted(painter, note, Cell(cell));
  }
  // Ended by hand, because this painter would otherwise stay active on the picture while SaveBoth
  // reads it.
  painter.end();
  SaveBoth(job, single, multiple);
  return S_OK;
}

// Fills the cells with the chapters' still pictures. drawn counts the pictures loaded, not the
// chapters, so no gap is left: if the second of three chapters cannot be read, the first and third
// take cells 0 and 1. Without one readable still the result is E_FAIL.
HRESULT CThumbnailCreator::CreateStillImageThumbnail(Job& job) {
  QImage single = BlackPicture(kThumbnailCellWidth);
  QImage multiple = BlackPicture(kMultipleWidth);
  int drawn = 0;
  QPainter painter(&multiple);
  for (ULONG i = 0; i < job.clip->GetChapterCount() && drawn < kThumbnailCells; ++i) {
    LPCWSTR still = nullptr;
    job.clip->GetChapter(i, &still);
    if (!still || !*still) continue;
    job.Progress((drawn + 1) * 100 / kThumbnailCells);
    const QImage image = LoadPicture(still);
    if (image.isNull() || image.height() == 0) continue;
    DrawFitted(painter, image, Cell(drawn));
    if (i == 0) {
      QPainter first(&single);
      DrawFitted(first, image, Cell(0));
    }
    ++drawn;
  }
  painter.end();
  if (drawn == 0) return E_FAIL;
  SaveBoth(job, single, multiple);
  return S_OK;
}

// The last resort. Its pictures are saved under the usual names, so CheckThumbnailFile finds them
// like other thumbnails until the poster frame or checksum changes.
HRESULT CThumbnailCreator::CreateFailureThumbnail(Job& job) {
  QImage message = BlackPicture(kThumbnailCellWidth);
  {
    QPainter painter(&message);
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(QColor(192, 192, 192));
    painter.drawText(Cell(0), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("File parsing failed"));
  }
  QImage multiple = BlackPicture(kMultipleWidth);
  QPainter painter(&multiple);
  for (int cell = 0; cell < kThumbnailCells; ++cell) {
    job.Progress((cell + 1) * 100 / kThumbnailCells);
    painter.drawImage(cell * kThumbnailCellWidth, 0, message);
  }
  painter.end();
  SaveBoth(job, message, multiple);
  return S_OK;
}

HRESULT CThumbnailCreator::SaveJpegFile(const std::wstring& path, const QImage& picture) {
  log_.Info(L"create thumbnail file : %s", path.c_str());
  std::error_code error;
  const fs::path file = platform::PathFromWide(path);
  if (!fs::exists(file.parent_path(), error)) {
    MakePrivateFolders(file.parent_path());
    SetEveryoneFullAccess(platform::WideFromPath(file.parent_path()));
  }
  // Made private before its first byte, and never written through a link.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool saved = false;
  if (descriptor >= 0) {
    QFile output;
    // Once this open succeeds, QFile owns the descriptor and closes it; otherwise it is closed by
    // hand below.
    if (output.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
      // The flush counts as part of the save, since a full disk may show only when the buffered
      // bytes are written.
      saved = picture.save(&output, "JPG", 70) && output.flush();
      output.close();
    } else {
      ::close(descriptor);
    }
    // A partial file would pass the existence test of CheckThumbnailFile as a finished thumbnail.
    if (!saved) ::unlink(file.c_str());
  }
  if (!saved) {
    log_.Error(L"creation failed");
    return E_FAIL;
  }
  SetEveryoneFullAccess(path);
  log_.Info(L"creation succeeded");
  return S_OK;
}

// Fetches the picture whose server address is recorded in the clip, fits it onto a black canvas of
// the kind's size and saves it in folder under a name derived from the address. On success the
// record keeps the address, and the same name finds the file next time. updated is 1 only when the
// picture was fetched by this call.
HRESULT CThumbnailCreator::CheckSpecialThumbnailFileExists(INT kind, IYolClipInfo* clip, const std::wstring& folder,
                                                           INT* updated) {
  if (updated) *updated = 0;
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  if (!info) return E_NOINTERFACE;
  const std::string url = platform::WideToUtf8(RecordedPath(info.Get(), kind));
  // Failures from the download on end here. Emptying the record drops the address, so the clip no
  // longer points to a picture that could not be fetched, read or saved.
  const auto fail = [&] {
    log_.Warn(L"HttpFileRead error - %s", UrlForLog(url).c_str());
    // An empty text is always taken.
    (void)RecordPath(info.Get(), kind, L"");
    return E_FAIL;
  };
  const fs::path local = platform::PathFromWide(folder) / platform::PathFromWide(ServerThumbnailFileName(url));
  std::error_code error;
  if (fs::exists(local, error)) return S_OK;
  log_.Info(L"CheckSpecialThumbnailFileExists - detect http path - %s", UrlForLog(url).c_str());
  std::vector<std::uint8_t> body;
  HRESULT read = DownloadThumbnail(url, body, log_.Get());
  // The previous server named its pictures without the suffix.
  if (const std::string previous = PreviousServerThumbnailUrl(url);
      FAILED(read) && kind == kSingleThumbnail && !previous.empty()) {
    log_.Info(L"try CheckPreviousSeverThumbnailFile - %s", UrlForLog(previous).c_str());
    read = DownloadThumbnail(previous, body, log_.Get());
  }
  if (FAILED(read)) return fail();
  QByteArray bytes(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // The reader takes the size from the picture's header where the format gives one, without
  // decoding the pixels. A picture of 8192 by 8192 has 67108864 pixels, exactly the limit, and is
  // still accepted.
  const QSize size = reader.size();
  // A picture's size is checked before it is decoded: the reply is outside input.
  if (!size.isValid() || qint64{size.width()} * size.height() > kLargestServerPicture) return fail();
  const QImage image = reader.read();
  if (image.isNull() || image.width() == 0 || image.height() == 0) return fail();
  QImage picture = BlackPicture(kind == kSingleThumbnail ? kThumbnailCellWidth : kMultipleWidth);
  {
    QPainter painter(&picture);
    DrawFitted(painter, image, picture.rect());
  }
  if (FAILED(SaveJpegFile(platform::WideFromPath(local), picture))) return fail();
  if (updated) *updated = 1;
  return S_OK;
}
