#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>

#include "platform/codecsdk/ImportIndex.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace platform::codecsdk {
namespace {

// The demuxers the library reads.
constexpr const char* kFormats =
    "mpeg,mpegts,mxf,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpegvideo,h264,hevc,mp3,aac,ac3";

// An external I/O record over the local file system, for a file the caller
// gives no record for. Each handle is a descriptor with its own position.
struct LocalHandle {
  int descriptor;
  std::uint64_t position = 0;
};

[[nodiscard]] HRESULT LocalOpenW(void*, const wchar_t* path, void** handle) {
  const int descriptor = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return HResultFromErrno(errno);
  auto* opened = new (std::nothrow) LocalHandle{descriptor};
  if (!opened) {
    ::close(descriptor);
    return E_OUTOFMEMORY;
  }
  *handle = opened;
  return S_OK;
}

[[nodiscard]] HRESULT LocalOpen(void* context, const char* path, void** handle) {
  return LocalOpenW(context, Utf8ToWide(path).c_str(), handle);
}

std::uint32_t LocalSeek(void*, void* handle, std::uint64_t position) {
  static_cast<LocalHandle*>(handle)->position = position;
  return 0;
}

std::uint32_t LocalRead(void*, void* handle, std::uint8_t* buffer, std::uint32_t count) {
  auto* file = static_cast<LocalHandle*>(handle);
  const ssize_t got = ::pread(file->descriptor, buffer, count, static_cast<off_t>(file->position));
  if (got <= 0) return 0;
  file->position += static_cast<std::uint64_t>(got);
  return static_cast<std::uint32_t>(got);
}

void LocalClose(void*, void** handle) {
  auto* file = static_cast<LocalHandle*>(*handle);
  ::close(file->descriptor);
  delete file;
  *handle = nullptr;
}

int OpeningCancelled(void* opaque) {
  const auto* access = static_cast<const ImportFile::Access*>(opaque);
  return access->opening && access->cancel.poll && access->cancel.poll(access->cancel.context) ? 1 : 0;
}

}  // namespace

HRESULT ImportFile::Access::OpenInput(int keep, std::unique_ptr<ExternalIoInput>& out, const ExternalIo* through) {
  std::unique_ptr<ExternalIoInput> input;
  // The spare input knows every stream's parameters already.
  const bool spare = !through && keep >= 0 && spareInput;
  if (spare) {
    input = std::move(spareInput);
  } else {
    const HRESULT hr = ExternalIoInput::Open(through ? *through : io, path.c_str(), kFormats, {&OpeningCancelled, this},
                                             {nullptr, nullptr}, callbacks, input);
    if (FAILED(hr)) return hr;
  }
  if (keep >= 0) {
    AVFormatContext* format = input->Format();
    // Program streams announce their streams only as their packets come.
    // Where the header names them all (MP4, MXF, ...), a video decoder takes
    // its parameters from the index, so the probe would only decode pictures
    // to learn what is known. Sound keeps it: without it an MP3 stream's
    // first samples come out unlike ffmpeg's.
    const bool videoKnown = !(format->ctx_flags & AVFMTCTX_NOHEADER) &&
                            static_cast<unsigned>(keep) < format->nb_streams &&
                            format->streams[keep]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    if (!spare && !videoKnown && avformat_find_stream_info(format, nullptr) < 0) return E_FAIL;
    if (static_cast<unsigned>(keep) >= format->nb_streams) return E_FAIL;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (static_cast<int>(i) != keep) format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  out = std::move(input);
  return S_OK;
}

HRESULT ImportFile::Access::OpenStreamInput(const ImportStreamEntry& entry, const ImportPacketTable& table,
                                            std::unique_ptr<ImportStreamInput>& out) {
  std::unique_ptr<ImportStreamInput> opened;
  if (sharesInput) {
    if (!sharedInput) {
      std::unique_ptr<ExternalIoInput> input;
      const HRESULT hr = OpenInput(-1, input);
      if (FAILED(hr)) return hr;
      // It serves the sound too, which takes its parameters from the probe.
      if (avformat_find_stream_info(input->Format(), nullptr) < 0) return E_FAIL;
      sharedInput = std::make_shared<Mp4SharedInput>(std::move(input));
    }
    opened = std::make_unique<ImportStreamInput>(sharedInput, entry.avIndex, entry.timeBase, table);
  } else {
    std::unique_ptr<ExternalIoInput> input;
    const HRESULT hr = OpenInput(entry.avIndex, input);
    if (FAILED(hr)) return hr;
    opened = std::make_unique<ImportStreamInput>(std::move(input), entry.avIndex, entry.timeBase, table);
  }
  // A stream of another codec at the index is not the stream indexed.
  const AVFormatContext* format = opened->Format();
  if (static_cast<unsigned>(entry.avIndex) >= format->nb_streams ||
      format->streams[entry.avIndex]->codecpar->codec_id != entry.parameters->codec_id)
    return E_FAIL;
  out = std::move(opened);
  return S_OK;
}

ImportFile::ImportFile(const McCallbacks* callbacks, ImportCancelPoll cancel) : access_(std::make_unique<Access>()) {
  access_->callbacks = callbacks;
  access_->cancel = cancel;
}

ImportFile::~ImportFile() = default;

int ImportFile::OpenW(const wchar_t* path, const ImportOpenSettings& settings) {
  if (!path || index_) return kImportFailed;
  access_->path = path;
  if (settings.flags & kImportExternalIo) {
    access_->io = settings.io;
  } else {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(WideToUtf8(path), error);
    if (error) return kImportFailed;
    access_->io = {&LocalOpen, &LocalOpenW, &LocalSeek, &LocalRead, &LocalClose, size, nullptr};
  }
  auto index = std::make_unique<Index>();
  access_->opening = true;
  const HRESULT hr = BuildImportIndex(*access_, *index);
  access_->opening = false;
  if (FAILED(hr)) return kImportFailed;
  index_ = std::move(index);
  return kImportOk;
}

ImportContainerInfo ImportFile::ContainerInfo() const { return index_ ? index_->container : ImportContainerInfo{}; }

std::int32_t ImportFile::StreamCount() const { return index_ ? static_cast<std::int32_t>(index_->streams.size()) : 0; }

int ImportFile::GetStreamInfo(std::int32_t stream, ImportStreamInfo& info) const {
  if (stream < 0 || stream >= StreamCount()) return kImportFailed;
  info = index_->streams[static_cast<std::size_t>(stream)].info;
  return kImportOk;
}

std::unique_ptr<ImportStream> ImportFile::NewStream(std::int32_t stream) {
  if (stream < 0 || stream >= StreamCount()) return nullptr;
  const ImportStreamEntry& entry = index_->streams[static_cast<std::size_t>(stream)];
  if (!entry.info.decodable) return nullptr;
  if (entry.info.type >= kImportMpeg1Video && entry.info.type <= kImportOtherVideo) {
    return NewImportVideoStream(*access_, entry);
  }
  if (entry.info.type >= kImportMpegAudio && entry.info.type <= kImportOtherAudio) {
    return NewImportAudioStream(*access_, entry);
  }
  return nullptr;
}

void ImportFile::Sleep() {
  for (ImportInputHolder* holder : access_->holders) holder->ReleaseInput();
  access_->sharedInput.reset();
  access_->spareInput.reset();
  access_->spareBound.reset();
}

// Inputs are opened again by the first read that needs one.
void ImportFile::Wake() {}

int ImportFile::GetStartTimecode(ImportTimecode& timecode) const {
  if (!index_ || !index_->timecode) return kImportFailed;
  timecode = *index_->timecode;
  return kImportOk;
}

}  // namespace platform::codecsdk
