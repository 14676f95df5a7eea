#pragma once
// The run of one encode job: the job's sources are read and opened on the
// caller's thread, the engine's composite for the preset is set up, and the
// encode thread feeds the encode operator and reports to the progress
// window with WM_ENCODE_PROGRESS, WM_ENCODE_STATUS and WM_ENCODE_FINISHED.
//
// Threads: besides those of the process base, the encode thread is the
// process's own.

#include <string>
#include <vector>

#include "JovExEncode/codingprocess/CCodingProcessBase.h"
#include "JovExEncode/encodersetup/PrepareEncoder.h"
#include "JovExEncode/encodesource/SourceFiles.h"
#include "TeskDBRegisterJobInfo.h"
#include "common/files/VolumeProbe.h"

class CEncodeProcess final : public CCodingProcessBase {
 public:
  CEncodeProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job, UINT readerOpenFlags,
                 VolumeProbe volume);
  ~CEncodeProcess() override;

 private:
  HRESULT SetUp() override;
  [[nodiscard]] HRESULT PrepareSourceFile();

  void RunThread() override;
  [[nodiscard]] HRESULT EncodeSources();

  std::vector<EncodeEngineHolder> loadedEngines_;
  std::wstring outputPath_;
  INT overwrite_ = 0;
  EncodeSourceList sources_;
  LoadedSourceFormats formats_;
  EncodeDestination destination_;
};

// A new encode process for the job by the preset; readerOpenFlags go to
// every reader it opens, volume answers the output folder's free space.
// E_OUTOFMEMORY, or E_FAIL; nothing is handed out on failure.
[[nodiscard]] HRESULT CreateEncodeProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                                          ITeskDBRegisterJobInfo* job, INT readerOpenFlags,
                                          VolumeProbe volume = VolumeProbe());
