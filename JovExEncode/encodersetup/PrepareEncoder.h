#pragma once
// The encoder set-up of an encode process: loads the encode engine, makes
// the destination formats, chooses the preset's composite encoder and
// prepares it, so that the run only has to feed the operator.

#include <memory>
#include <vector>

#include "JovExEncode/encodersetup/EncodeDestination.h"
#include "JovExEncode/encodesource/SourceInfo.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBRegisterJobInfo.h"
#include "TeskLogger.h"
#include "common/files/VolumeProbe.h"
#include "platform/com/ServerClient.h"

using EncodeEngineHolder = std::shared_ptr<platform::ServerClient>;

// The engine library, "TeskEncEngine.dll" as the program folder holds it,
// with its class factory. TESK_E_LIBRARY_NOT_FOUND, logged, without them.
[[nodiscard]] HRESULT LoadEncodeEngine(ITeskLogger* logger, EncodeEngineHolder* out);

struct EncoderSetupInput {
  ITeskLogger* logger = nullptr;
  IRovaLogger* mediaLogger = nullptr;
  ITeskDBEncoderSetting* preset = nullptr;
  ITeskDBRegisterJobInfo* job = nullptr;
  const VolumeProbe* volume = nullptr;
  EncodeSourceList* sources = nullptr;
  // The first source video format; made from the preset when no source has
  // video but the output has.
  platform::ComPtr<IRovaVideoInfo>* firstVideo = nullptr;
  IRovaAudioInfo* firstAudio = nullptr;
  // How long the job's output will be, 27 MHz ticks; 0 when not known.
  INT64 outputLength = 0;
};

// On success destination holds all the run needs and the engine joins
// loadedEngines (it stays loaded while the operator lives). The failure of
// the first step that failed, logged.
[[nodiscard]] HRESULT PrepareEncoder(const EncoderSetupInput& input, EncodeDestination& destination,
                                     std::vector<EncodeEngineHolder>& loadedEngines);
