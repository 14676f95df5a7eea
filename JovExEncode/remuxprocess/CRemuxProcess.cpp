#include "JovExEncode/remuxprocess/CRemuxProcess.h"

#include "JovExEncode/encodersetup/OutputPath.h"
#include "JovExEncode/encodesource/SourceFiles.h"
#include "TeskDBRegisterJobInfo.h"

CRemuxProcess::CRemuxProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                             UINT readerOpenFlags, VolumeProbe volume)
    : CCodingProcessBase(logger, preset, job, readerOpenFlags, volume, L"CRemuxProcess::Start()", nullptr) {}

CRemuxProcess::~CRemuxProcess() {
  // The remux thread must be joined first, since it uses objects of the library released next.
  Stop();
  // Every object of the engine's library is gone before the library.
  engine_.reset();
}

HRESULT CRemuxProcess::SetUp() {
  const unsigned stops = StopRequests();
  log_.Info(L"PrepareSourceFile()");
  HRESULT hr = PrepareSourceFile();
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;
  log_.Info(L"LoadSourceFile()");
  hr = LoadSourceFile();
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;
  log_.Info(L"PrepareRemux()");
  return PrepareRemux();
}

HRESULT CRemuxProcess::PrepareSourceFile() {
  EncodeSourceList read;
  // A job without sources is refused here with E_FAIL, not with the encode
  // process's missing-path code.
  if (FAILED(ReadJobSources(job_.Get(), log_.Get(), &read))) return E_FAIL;
  const HRESULT hr = GetOutputPath(job_.Get(), log_.Get(), volume_, &outputPath_, &overwrite_);
  if (FAILED(hr)) return OutputPathFailure(hr);
  sources_.clear();
  for (const auto& source : read) sources_.push_back({source->path, source->in, source->out});
  return S_OK;
}

HRESULT CRemuxProcess::LoadSourceFile() {
  // The source stage of the encode process fills unset IN and OUT from the
  // file (its video's length before its audio's) and drops what cannot be read.
  EncodeSourceList sources;
  for (const RemuxSection& source : sources_) {
    auto info = std::make_shared<_SOURCE_INFO>();
    info->path = source.path;
    info->in = source.in;
    info->out = source.out;
    sources.push_back(std::move(info));
  }
  LoadedSourceFormats formats;
  if (const HRESULT hr = LoadSourceFiles(sources, readerOpenFlags_, log_.Get(), mediaLogger_.Get(), &formats);
      FAILED(hr))
    return hr;
  sources_.clear();
  // Rebuilt from the loaded list because sources may have been dropped and times filled in. A
  // source whose OUT stayed -1 would give no section.
  for (const auto& source : sources) sources_.push_back({source->path, source->in, source->out});
  return S_OK;
}

HRESULT CreateRemuxProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                           ITeskDBRegisterJobInfo* job, INT readerOpenFlags, VolumeProbe volume) {
  return platform::CreateComObject<CRemuxProcess, ICodingProcess>(
      out, [](CRemuxProcess& process) { return process.Init(); }, logger, preset, job,
      static_cast<UINT>(readerOpenFlags), volume);
}
