#include "JovExEncode/encodesource/SourceFiles.h"

#include <cwctype>
#include <filesystem>

#include "JovExEncode/encodesource/SourceRange.h"
#include "RovaReader.h"
#include "TeskEncodeResult.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Path.h"

namespace {

// Null means that no mapping applies: the interface or the record is missing, the call failed, or
// the mode is 0. Otherwise the caller owns a copy, separate from the job's record.
std::unique_ptr<AUDIO_CHANNEL_MAP> ChannelMapOf(ITeskDBRegisterSourceInfo* info, ITeskLogger* logger) {
  const auto face = platform::QueryAs<ITeskDBRegisterSourceAudioChannelMappingInfo>(info);
  RovaAudioChannelMapping* map = nullptr;
  if (!face || FAILED(face->GetAudioChannelMapping(&map)) || !map || map->mode == 0) return nullptr;
  if (logger) {
    const BYTE* bits = map->sourceBits;
    logger->InfoLog(L"  audio channel mapping : %02x%02x%02x%02x%02x%02x%02x%02x", bits[0], bits[1], bits[2], bits[3],
                    bits[4], bits[5], bits[6], bits[7]);
  }
  return std::make_unique<AUDIO_CHANNEL_MAP>(*map);
}

// Null means no cropping, which includes a record that exists but has use set to 0.
std::unique_ptr<EncodeCropRect> CropOf(ITeskDBRegisterSourceInfo* info, ITeskLogger* logger) {
  const auto face = platform::QueryAs<ITeskDBRegisterSourceCropInfo>(info);
  _TeskEncCrop* crop = nullptr;
  if (!face || FAILED(face->GetCrop(&crop)) || !crop || crop->use == 0) return nullptr;
  auto rect = std::make_unique<EncodeCropRect>(
      EncodeCropRect{crop->use, crop->left, crop->top, crop->right, crop->bottom, crop->fit});
  if (logger)
    logger->InfoLog(L"  crop rect : (%d, %d, %d, %d), fit : %d", rect->left, rect->top, rect->right, rect->bottom,
                    rect->fit);
  return rect;
}

void ReadComposites(ITeskDBRegisterSourceInfo* info, ITeskLogger* logger, _SOURCE_INFO& source) {
  const auto plain = platform::QueryAs<ITeskDBRegisterSourceCompositeInfo>(info);
  if (!plain) return;
  // The timed interface is optional. Without it the plain call fills the record and timing keeps
  // its preset value of 50.
  const auto timed = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(info);
  const INT count = plain->GetCompositeCount();
  if (logger) logger->InfoLog(L"  composite count : %d", count);
  for (INT j = 0; j < count; ++j) {
    _TeskEncComposite* record = nullptr;
    INT timing = 50;
    const HRESULT hr = timed ? timed->GetCompositeWithTiming(j, &record, &timing) : plain->GetComposite(j, &record);
    // A skipped record leaves no gap: if record 1 of three fails, the list holds records 0 and 2
    // at places 0 and 1, so a place in the list need not match the number in the log.
    if (FAILED(hr) || !record) continue;
    auto composite = std::make_shared<_COMPOSITE_INFO>();
    composite->type = record->type;
    // The length is capped at the size of the text field, so a path that fills it without a
    // closing zero is not read past its end.
    composite->path.assign(record->path, wcsnlen(record->path, TESK_JOB_TEXT_LENGTH));
    composite->x = record->x;
    composite->y = record->y;
    composite->width = record->w;
    composite->height = record->h;
    composite->fit = record->fit;
    composite->opacity = record->opacity;
    composite->in = record->in;
    composite->out = record->out;
    composite->timing = timing;
    if (logger)
      logger->InfoLog(
          L"  [composite %d] type : %d, path : %s, x : %d, y : %d, w : %d, h : %d, fit : %d, opacity : "
          L"%d, IN : %I64d, OUT : %I64d, timing : %d",
          j, composite->type, composite->path.c_str(), composite->x, composite->y, composite->width, composite->height,
          composite->fit, composite->opacity, composite->in, composite->out, composite->timing);
    source.composites.push_back(std::move(composite));
  }
}

// Compares the spelling without regard to letter case and does not resolve the paths. One file
// named in two ways counts as two and is opened again, which costs time but gives the same result.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

}  // namespace

HRESULT ReadJobSources(ITeskDBRegisterJobInfo* job, ITeskLogger* logger, EncodeSourceList* sources) {
  const INT count = job->GetSourceInfoCount();
  if (logger) {
    logger->InfoLog(L"prepare source file");
    logger->InfoLog(L"source file count : %d", count);
  }
  if (count <= 0) {
    if (logger) logger->ErrorLog(L"no source file");
    return TESK_E_INVALID_PATH;
  }
  sources->clear();
  for (INT i = 0; i < count; ++i) {
    platform::ComPtr<ITeskDBRegisterSourceInfo> info;
    if (FAILED(job->GetSourceInfo(i, info.ReleaseAndGetAddressOf())) || !info) continue;
    auto source = std::make_shared<_SOURCE_INFO>();
    if (const LPCWSTR path = info->GetFilePath()) source->path = path;
    (void)info->GetInOut(&source->in, &source->out);  // refuses only null pointers
    if (logger)
      logger->InfoLog(L"[file %d] path : %s, IN : %I64d, OUT : %I64d", i, PathForLog(source->path.c_str()).c_str(),
                      source->in, source->out);
    if (source->in != -1 && source->out != -1 && source->in >= source->out) {
      if (logger) logger->WarnLog(L"invalid IN/OUT range");
      source->in = source->out = -1;
    }
    source->channelMap = ChannelMapOf(info.Get(), logger);
    source->crop = CropOf(info.Get(), logger);
    ReadComposites(info.Get(), logger, *source);
    sources->push_back(std::move(source));
  }
  return S_OK;
}

HRESULT LoadSourceFiles(EncodeSourceList& sources, UINT openFlags, ITeskLogger* logger, IRovaLogger* mediaLogger,
                        LoadedSourceFormats* formats) {
  EncodeSourceList kept;
  platform::ComPtr<IRovaFileReader> reader;
  std::wstring openedPath;
  for (const auto& source : sources) {
    const std::wstring shown = PathForLog(source->path.c_str());
    std::error_code error;
    if (!std::filesystem::exists(platform::PathFromWide(source->path), error)) {
      if (logger) logger->WarnLog(L"source file couldn't be found : %s", shown.c_str());
      continue;
    }
    if (reader && SamePath(openedPath, source->path)) {
      if (logger) logger->InfoLog(L"file reader skip. because same file");
    } else {
      reader = nullptr;
      openedPath.clear();
      if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), mediaLogger))) {
        if (logger) logger->ErrorLog(L"cannot create rova reader");
        continue;
      }
      if (logger) logger->InfoLog(L"file reader open : %s", shown.c_str());
      if (FAILED(reader->Open(source->path.c_str(), openFlags, nullptr, nullptr))) {
        if (logger) logger->WarnLog(L"pFileReader->Open() error : %s", shown.c_str());
        reader = nullptr;
        continue;
      }
      openedPath = source->path;
    }

    bool readable = false;
    platform::ComPtr<IRovaVideoInfo> video;
    INT frames = 0;
    if (SUCCEEDED(reader->GetVideoInfo(video.ReleaseAndGetAddressOf())) && video &&
        SUCCEEDED(reader->GetTotalFrames(&frames))) {
      if (!formats->firstVideo) {
        const HRESULT hr = video->Clone(formats->firstVideo.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
      }
      SetSourceFrameRange(*source, video.Get(), frames, logger);
      readable = source->hasVideo = true;
    }
    platform::ComPtr<IRovaAudioInfo> audio;
    INT64 length = 0;
    if (SUCCEEDED(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf())) && audio &&
        SUCCEEDED(reader->GetAudioLength(&length))) {
      if (!formats->firstAudio) {
        const HRESULT hr = audio->Clone(formats->firstAudio.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
      }
      SetSourceSampleRange(*source, audio.Get(), length);
      readable = source->hasAudio = true;
    }
    if (!readable) {
      if (logger) logger->WarnLog(L"cannot read source file : %s", shown.c_str());
      continue;
    }
    kept.push_back(source);
  }
  sources = std::move(kept);
  if (sources.empty()) {
    if (logger) logger->ErrorLog(L"cannot read source file at all");
    return E_FAIL;
  }
  return S_OK;
}
