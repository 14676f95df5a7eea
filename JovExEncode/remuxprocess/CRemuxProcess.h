#pragma once
// The run of one remux job (encoder tables 9 and 10): the job's sources are
// read and opened on the caller's thread, and the remux thread
// ("RemuxThread") cuts them into sections by the preset's split duration and
// has the remux engine re-multiplex each into MP4 or a transport stream, or
// copy a transport stream's bytes, reporting to the progress window with
// WM_ENCODE_PROGRESS, WM_ENCODE_STATUS and WM_ENCODE_FINISHED.
//
// Threads: besides those of the process base, the remux thread is the
// process's own, and each engine calls the status callback on its own thread. The current
// section and the last progress posted are atomics the callback reads.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JovExEncode/codingprocess/CCodingProcessBase.h"
#include "JovExEncode/remuxprocess/RemuxSections.h"
#include "TeskEncodeParam.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"

// The job description's header and the remuxer's name two different
// channel-map records alike: no file of this process includes both, so the
// job is read in CRemuxProcess.cpp and the remuxer driven in RemuxThread.cpp.
struct ITeskDBRegisterJobInfo;
struct ITeskFileRemuxerEngine;

class CRemuxProcess final : public CCodingProcessBase {
 public:
  CRemuxProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job, UINT readerOpenFlags,
                VolumeProbe volume);
  ~CRemuxProcess() override;

 private:
  HRESULT SetUp() override;
  [[nodiscard]] HRESULT PrepareSourceFile();
  [[nodiscard]] HRESULT LoadSourceFile();
  // The remuxer's library and its class factory, held by the process.
  [[nodiscard]] HRESULT LoadRemuxEngine();
  [[nodiscard]] HRESULT PrepareRemux();
  // The remux engine's code for a failure of the output folder's checks.
  [[nodiscard]] static HRESULT OutputPathFailure(HRESULT hr);

  void RunThread() override;
  [[nodiscard]] HRESULT RemuxSections();
  // A job that did not end well leaves none of its output: the files its
  // sections finished are removed.
  void RemoveWrittenFiles();
  [[nodiscard]] HRESULT PrepareSectionRemux(const RemuxSection& section, INT sequence,
                                            platform::ComPtr<ITeskFileRemuxerEngine>* engine);
  template <typename Front, typename Sequenced, typename Param>
  [[nodiscard]] HRESULT PrepareRemuxer(const wchar_t* name, const RemuxSection& section, INT sequence,
                                       const Param* param, bool applyAudio,
                                       platform::ComPtr<ITeskFileRemuxerEngine>* engine);
  TsRemuxReasons ReasonsToRemux() const;
  [[nodiscard]] static HRESULT OnRemuxerStatus(DWORD status, INT value, INT64 parameter, void* context);
  void PostRemuxProgress(INT value);

  std::shared_ptr<platform::ServerClient> engine_;

  INT table_ = -1;
  std::vector<RemuxSection> sources_;
  std::vector<RemuxSection> sections_;
  std::atomic<size_t> currentSection_{0};
  std::atomic<INT> lastProgress_{-1};
  std::atomic<HRESULT> engineError_{S_OK};
  std::wstring outputPath_;
  INT overwrite_ = 0;
  std::optional<TeskMptsContainerParam> mpts_;
  std::optional<TeskMp4ContainerParam> mp4_;
  INT splitSizeMB_ = 0;
  INT splitDurationSec_ = 0;
};

// A new remux process for the job by the preset; readerOpenFlags go to every
// reader it opens, volume answers the output folder's free space.
[[nodiscard]] HRESULT CreateRemuxProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                                         ITeskDBRegisterJobInfo* job, INT readerOpenFlags,
                                         VolumeProbe volume = VolumeProbe());
