#include "TeskRemuxer/mcmux/CMcMptsMultiplexer.h"

#include <algorithm>
#include <cstring>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "common/OutputFileNaming.h"
#include "common/TeskRovaLoggerHelper.h"
#include "platform/win/Thread.h"

namespace {

using namespace platform::codecsdk;

constexpr std::uint32_t kVideoRing = 0x4000000;
constexpr std::uint32_t kVideoMargin = 0x800000;
constexpr std::uint32_t kAudioRing = 0x80000;
constexpr std::uint32_t kAudioMargin = 0x10000;
constexpr std::uint32_t kVideoPiece = 0x800000;
constexpr std::uint32_t kAudioPiece = 0x10000;
constexpr ULONGLONG kFifoWaitLimitMs = 60000;

}  // namespace

HRESULT CMcMptsMultiplexer::Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger) {
  return platform::CreateComObject<CMcMptsMultiplexer>(out, platform::NoInit{}, stop, logger);
}

CMcMptsMultiplexer::CMcMptsMultiplexer(platform::Event* stop, ITeskLogger* logger, Clock clock)
    : log_(logger), stop_(stop), clock_(clock ? std::move(clock) : Clock([] { return platform::GetTickCount64(); })) {
  CreateRovaLoggerHelperOverTeskLogger(logger, sdkLogger_.ReleaseAndGetAddressOf());
  bridge_ = std::make_unique<CMcCallbackBridge>(sdkLogger_.Get(), false);
  std::wcsncpy(container_.FileExt, L".m2ts", TESK_FILE_EXT_LENGTH - 1);
}

CMcMptsMultiplexer::~CMcMptsMultiplexer() { Close(); }

HRESULT CMcMptsMultiplexer::Open(const wchar_t* basePath, INT sequence, INT overwrite, const void* containerParam) {
  if (!basePath) return E_INVALIDARG;
  if (handle_) return E_UNEXPECTED;
  basePath_ = basePath;
  sequence_ = sequence;
  overwrite_ = overwrite;
  std::wstring path;
  if (const HRESULT made = MakeOutputFilePath(log_.Get(), basePath, overwrite, sequence, kRemuxOutputFileCodes, path);
      FAILED(made))
    return made;
  if (overwrite && FAILED(DeleteOutputFile(log_.Get(), path.c_str(), kRemuxOutputFileCodes))) {
    log_.Error(L"file couldn't be deleted. %s", path.c_str());
    return TESK_REMUX_E_DELETE_OUTPUT;
  }
  currentPath_ = path;
  log_.Info(L"output path : %s", currentPath_.c_str());
  if (const HRESULT folder = EnsureOutputFolder(log_.Get(), currentPath_.c_str(), kRemuxOutputFileCodes);
      FAILED(folder))
    return folder;

  videoFifo_.reset(new_fifo_buf(kVideoRing, kVideoMargin));
  audioFifo_.reset(new_fifo_buf(kAudioRing, kAudioMargin));
  if (!videoFifo_ || !audioFifo_) return E_OUTOFMEMORY;
  if (containerParam) container_ = *static_cast<const TeskMptsContainerParam*>(containerParam);

  Mpeg2MuxSettings settings{};
  mpegOutMP2MuxDefaults(&settings, Mpeg2MuxPreset_TransportStream);
  settings.variableRate = container_.bUseVBR;
  settings.options = 0;
  if (const int checked = mpegOutMP2MuxChkSettings(bridge_->Callbacks(), &settings, 2, 0); checked != 0) {
    log_.Error(L"mpegOutMP2MuxChkSettings error - ret : %d", checked);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  handle_ = mpegOutMP2MuxNew(bridge_->Callbacks(), 0, &settings);
  if (!handle_) {
    log_.Error(L"mpegOutMP2MuxNew error");
    return TESK_REMUX_E_MUXER_SETUP;
  }
  writerStatus_ = S_OK;
  if (const HRESULT created =
          CreateSeekFileWriter(log_.Get(), &writerStatus_, currentPath_.c_str(), writer_, kRemuxFileWriterCodes);
      FAILED(created))
    return created;
  results_.push_back(currentPath_);
  if (const int initialised = mpegOutMP2MuxInitStream(handle_, 0, writer_->Stream()); initialised != 0) {
    log_.Error(L"mpegOutMP2MuxInitStream error - ret : %d", initialised);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  Mpeg2MuxProgram program{};
  program.pmtPid = 0x1001;
  program.programNumber = 1;
  program.serviceCount = 1;
  program.firstStreamPid = 0x100;
  if (const int added = mpegOutMP2MuxAddProgram(handle_, &program); added != 0) {
    log_.Error(L"mpegOutMP2MuxAddProgram error - ret : %d", added);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return S_OK;
}

HRESULT CMcMptsMultiplexer::AddStream(bool video, INT mediaType) {
  if (!handle_) return E_UNEXPECTED;
  Mpeg2MuxStreamSettings settings{};
  // Every audio kind is declared as AAC: only AAC reaches a remux output.
  settings.streamType = video ? mediaType : McMuxStream_Aac;
  settings.streamKind = video ? Mpeg2MuxStreamKind_Video : Mpeg2MuxStreamKind_Audio;
  settings.maxDelayMs = 180;
  FifoBuf* fifo = video ? videoFifo_.get() : audioFifo_.get();
  if (const int added = mpegOutMP2MuxAddStream(handle_, &settings, &fifo->read); added != 0) {
    if (video)
      log_.Error(L"mpegOutMP2MuxAddStream(video fifo) error - ret : %d", added);
    else
      log_.Error(L"mpegOutMP2MuxAddStream(audio fifo) error - ret : %d", added);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  (video ? videoType_ : audioType_) = mediaType;
  return S_OK;
}

HRESULT CMcMptsMultiplexer::AddDemuxVideoInfo(INT mediaType, const void*) { return AddStream(true, mediaType); }

HRESULT CMcMptsMultiplexer::AddDemuxAudioInfo(INT mediaType, const void*) { return AddStream(false, mediaType); }

HRESULT CMcMptsMultiplexer::SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length, UINT) {
  return Put(true, sample, data, length);
}

HRESULT CMcMptsMultiplexer::SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) {
  return Put(false, sample, data, length);
}

HRESULT CMcMptsMultiplexer::Put(bool video, const SAMPLE_INFO* sample, const BYTE* data, UINT length) {
  FifoBuf* fifo = video ? videoFifo_.get() : audioFifo_.get();
  if (!handle_ || !fifo || !(video ? videoType_ : audioType_)) return E_UNEXPECTED;
  if (!sample || (length > 0 && !data)) return E_POINTER;
  if (FAILED(writerStatus_.load())) return writerStatus_;
  const std::uint32_t piece = video ? kVideoPiece : kAudioPiece;
  ULONGLONG since = clock_();
  for (UINT done = 0; done < length;) {
    const std::uint32_t bytes = std::min<std::uint32_t>(piece, length - done);
    if (std::uint8_t* room = fifo->write.request(&fifo->write, bytes)) {
      std::memcpy(room, data + done, bytes);
      fifo->write.confirm(&fifo->write, bytes);
      done += bytes;
      since = clock_();
      continue;
    }
    if (stop_ && stop_->Wait(1) == WAIT_OBJECT_0) return 1;
    if (clock_() - since > kFifoWaitLimitMs) {
      if (video)
        log_.Warn(L"CMcMptsMultiplexer::SetVideoEsBuffer() timeout");
      else
        log_.Warn(L"CMcMptsMultiplexer::SetAudioEsBuffer() timeout");
      return TESK_REMUX_E_MUXER_TIMEOUT;
    }
  }
  SAMPLE_INFO record = *sample;
  record.cbSize = length;
  if (const std::uint32_t answer = fifo->write.auxInfo(&fifo->write, 0, McMuxUnitCode, &record, sizeof record);
      answer != 0) {
    if (video)
      log_.Error(L"CMcMptsMultiplexer video ES stream push failed() : %d", static_cast<INT>(answer));
    else
      log_.Error(L"CMcMptsMultiplexer audio ES stream push failed() : %d", static_cast<INT>(answer));
    return FAILED(writerStatus_.load()) ? writerStatus_.load() : TESK_REMUX_E_MUXER_REFUSED;
  }
  return writerStatus_;
}

HRESULT CMcMptsMultiplexer::Close() {
  HRESULT result = S_OK;
  if (handle_) {
    if (const int done = mpegOutMP2MuxDone(handle_, 0); done != 0) {
      log_.Error(L"mpegOutMP2MuxDone error - ret : %d", done);
      result = TESK_REMUX_E_MUXER_REFUSED;
    }
    mpegOutMP2MuxFree(handle_);
    handle_ = nullptr;
  }
  videoFifo_.reset();
  audioFifo_.reset();
  if (writer_) {
    const HRESULT closed = writer_->Close();
    if (FAILED(closed) && SUCCEEDED(result)) result = closed;
    writer_.reset();
  }
  // A failed write outranks the finishing's answer.
  if (FAILED(writerStatus_.load())) result = writerStatus_;
  return result;
}

HRESULT CMcMptsMultiplexer::ResetForSplit() {
  if (const HRESULT closed = Close(); FAILED(closed)) return closed;
  const INT video = videoType_;
  const INT audio = audioType_;
  videoType_ = audioType_ = 0;
  const HRESULT opened = Open(basePath_.c_str(), sequence_ + 1, overwrite_, &container_);
  if (FAILED(opened)) return opened;
  if (video) AddStream(true, video);
  if (audio) AddStream(false, audio);
  return opened;
}

std::int64_t CMcMptsMultiplexer::GetCurrentOutputFileSize() { return writer_ ? writer_->Size() : 0; }

HRESULT CMcMptsMultiplexer::GetCurrentOutputFilePath(const wchar_t** path) {
  if (!path) return E_POINTER;
  *path = currentPath_.c_str();
  return S_OK;
}

INT CMcMptsMultiplexer::GetResultOutputFileCount() { return static_cast<INT>(results_.size()); }

HRESULT CMcMptsMultiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) {
  if (!path) return E_POINTER;
  if (static_cast<std::size_t>(static_cast<UINT>(index)) >= results_.size()) return E_INVALIDARG;
  *path = results_[static_cast<std::size_t>(index)].c_str();
  return S_OK;
}
