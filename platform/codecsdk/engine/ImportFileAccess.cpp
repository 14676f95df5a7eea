#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <new>

#include "platform/codecsdk/engine/ImportIndex.h"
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

HRESULT LocalOpenW(void*, const wchar_t* path, void** handle) {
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

HRESULT LocalOpen(void* context, const char* path, void** handle) {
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
  const auto* access = static_cast<const ImportFileAccess*>(opaque);
  return access->opening && access->cancel.poll && access->cancel.poll(access->cancel.context) ? 1 : 0;
}

}  // namespace

HRESULT ImportFileAccess::OpenInput(int keep, std::unique_ptr<ExternalIoInput>& out, const ExternalIo* through) {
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

HRESULT ImportFileAccess::OpenStreamInput(const ImportStreamEntry& entry, const ImportPacketTable& table,
                                          std::unique_ptr<ImportStreamInput>& out) {
  const std::lock_guard hold(inputLock);
  std::unique_ptr<ImportStreamInput> opened;
  if (sharesInput) {
    if (!sharedInput) {
      std::unique_ptr<ExternalIoInput> input;
      const HRESULT hr = OpenInput(-1, input);
      if (FAILED(hr)) return hr;
      // It serves the sound too, which takes its parameters from the probe.
      if (avformat_find_stream_info(input->Format(), nullptr) < 0) return E_FAIL;
      sharedInput = std::make_shared<ImportSharedInput>(std::move(input));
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

HRESULT OpenImportFile(ImportFileAccess& access, const wchar_t* path, const ImportOpenSettings& settings,
                       ImportFileIndex& index) {
  access.path = path;
  if (settings.flags & kImportExternalIo) {
    access.io = settings.io;
  } else {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(WideToUtf8(path), error);
    if (error) return E_FAIL;
    access.io = {&LocalOpen, &LocalOpenW, &LocalSeek, &LocalRead, &LocalClose, size, nullptr};
  }
  access.opening = true;
  const HRESULT hr = BuildImportIndex(access, index);
  access.opening = false;
  return hr;
}

std::unique_ptr<ImportStream> NewImportStream(ImportFileAccess& access, const ImportStreamEntry& entry) {
  if (!entry.info.decodable) return nullptr;
  if (entry.info.type >= kImportMpeg1Video && entry.info.type <= kImportOtherVideo) {
    return NewImportVideoStream(access, entry);
  }
  if (entry.info.type >= kImportMpegAudio && entry.info.type <= kImportOtherAudio) {
    return NewImportAudioStream(access, entry);
  }
  return nullptr;
}

void ReleaseImportInputs(ImportFileAccess& access) {
  const std::lock_guard hold(access.inputLock);
  for (ImportInputHolder* holder : access.holders) holder->ReleaseInput();
  access.sharedInput.reset();
  access.spareInput.reset();
  access.spareBound.reset();
}

}  // namespace platform::codecsdk
