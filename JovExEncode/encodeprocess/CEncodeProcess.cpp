/*
 * Prepares one encode job up to the point where its thread can run. SetUp reads the job's sources
 * and output path, opens the sources, and has PrepareEncoder fill the destination, each step
 * building on members the one before it filled. The path and overwrite flag are kept for the
 * encode thread, which moves old files aside with them.
 */
#include "JovExEncode/encodeprocess/CEncodeProcess.h"

#include "JovExEncode/audiopath/PresetAudio.h"
#include "JovExEncode/encodersetup/OutputPath.h"
#include "JovExEncode/encodesource/SourceRange.h"

CEncodeProcess::CEncodeProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                               UINT readerOpenFlags, VolumeProbe volume)
    : CCodingProcessBase(logger, preset, job, readerOpenFlags, volume, L"CEncodeProcess::Start()",
                         L"CEncodeProcess::Stop()") {}

// RunThread works on sources_ and destination_, which are destroyed before the base destructor's
// body runs, so the stop has to come from here.
CEncodeProcess::~CEncodeProcess() { Stop(); }

HRESULT CEncodeProcess::SetUp() {
  // Taken before the first step, so that a stop requested during any of the slow steps shows up in
  // the comparisons after them.
  const unsigned stops = StopRequests();
  log_.Info(L"PrepareSourceFile()");
  HRESULT hr = PrepareSourceFile();
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;

  log_.Info(L"LoadSourceFile()");
  formats_ = {};
  hr = LoadSourceFiles(sources_, readerOpenFlags_, log_.Get(), mediaLogger_.Get(), &formats_);
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;

  log_.Info(L"PrepareEncoder()");
  // The composite's set-up writes the split limits only when they are above 0, so a limit left
  // from an earlier set-up would otherwise survive.
  destination_ = {};
  EncoderSetupInput input;
  input.logger = log_.Get();
  input.mediaLogger = mediaLogger_.Get();
  input.preset = preset_.Get();
  input.job = job_.Get();
  input.volume = &volume_;
  input.sources = &sources_;
  input.firstVideo = &formats_.firstVideo;
  input.firstAudio = formats_.firstAudio.Get();
  // The speed is read unlogged here: the run logs it when it reads it.
  input.outputLength = SourcesOutputLength(sources_, ReadPlaybackSpeed(preset_.Get(), CTeskLog()));
  return PrepareEncoder(input, destination_, loadedEngines_);
}

HRESULT CEncodeProcess::PrepareSourceFile() {
  // The result is passed on unchanged, and no output path is looked up for a job whose sources
  // cannot be read.
  if (const HRESULT read = ReadJobSources(job_.Get(), log_.Get(), &sources_); FAILED(read)) return read;
  // The destination's checks run before any source is opened.
  // The check's own code tells the user what is wrong: a full volume, a
  // folder that takes no file.
  if (const HRESULT checked = GetOutputPath(job_.Get(), log_.Get(), volume_, &outputPath_, &overwrite_);
      FAILED(checked)) {
    log_.Error(L"output file not set");
    return checked;
  }
  return S_OK;
}

HRESULT CreateEncodeProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                            ITeskDBRegisterJobInfo* job, INT readerOpenFlags, VolumeProbe volume) {
  return platform::CreateComObject<CEncodeProcess, ICodingProcess>(
      out, [](CEncodeProcess& process) { return process.Init(); }, logger, preset, job,
      static_cast<UINT>(readerOpenFlags), volume);
}
