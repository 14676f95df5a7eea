#pragma once
// The sound of one source section on its way to the encode operator: each
// block of source samples is read, faded and levelled in place, converted
// to the destination rate, mapped or converted to the destination's
// channels and width, and handed over. A block that cannot be read or
// converted is sent as silence of its destination length, so the sound
// keeps its place against the pictures.
//
// Threads: the encode thread only.

#include <optional>

#include "JovExEncode/audiopath/AudioSamples.h"
#include "JovExEncode/audiopath/PresetAudio.h"
#include "JovExEncode/srcbridge/ITeskHQSamplingRateConverter.h"
#include "RovaFileReader.h"
#include "RovaSampleCalc.h"
#include "TeskEncOperator.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComPtr.h"

// What every section of a run shares: the operator, the destination format
// and the two working buffers (source block and converted block).
struct RunAudio {
  ITeskEncOpeartor* encodeOperator = nullptr;
  IRovaAudioInfo* destination = nullptr;
  IRovaBuffer* sourceBlock = nullptr;
  IRovaBuffer* convertedBlock = nullptr;
};

class CSectionAudio {
 public:
  CSectionAudio(const CTeskLog& log, const RunAudio& run, IRovaLogger* mediaLogger);

  // Sets the section up over source (a reader or a silent placeholder)
  // from inSample to outSample. The reader's channel map is asked for when
  // readerMap is given; the fades are placed at samplesPerSecond source
  // samples per second of output, and the converter targets converterRate.
  // The converter's failure, logged.
  [[nodiscard]] HRESULT Prepare(IRovaFileReader* source, const AUDIO_CHANNEL_MAP* readerMap,
                                const PresetAudioSettings& preset, INT64 inSample, INT64 outSample,
                                INT64 samplesPerSecond, INT converterRate);

  // Sends count source samples at the read position, destinationCount
  // of them when sent as silence. The operator's failure.
  [[nodiscard]] HRESULT FeedAudio(INT count, INT destinationCount);
  // The converter's tail after a section that ended well; 1 when the
  // converter had nothing (or failed), else the operator's answer.
  [[nodiscard]] HRESULT FlushAudio();

  INT64 Position() const { return position_; }

 private:
  [[nodiscard]] HRESULT SendSilence(INT destinationCount);
  [[nodiscard]] HRESULT Send(const BYTE* data, INT bytes);
  // The converted block in the destination's layout, sent.
  [[nodiscard]] HRESULT SendConverted(INT converted, const AudioLayout& from);

  const CTeskLog& log_;
  const RunAudio run_;
  IRovaLogger* const mediaLogger_;
  platform::ComPtr<IRovaFileReader> source_;
  platform::ComPtr<ITeskHQSamplingRateConverter> converter_;
  PresetAudioSettings preset_;
  _AUDIO_FADE_INFO fade_;
  INT64 position_ = 0;
  bool warnRead_ = true;
};

// The samples of each output frame for a section of a run with video: the
// source's count of the frame scaled by the speed, with the fractions
// carried so that none is lost, and the destination's count.
class CFrameSamples {
 public:
  // sourceRate and frameRate (packed numerator and denominator) of the
  // section; destination is the run's calculator.
  [[nodiscard]] HRESULT Prepare(INT sourceRate, UINT64 frameRate, INT speed, IRovaSampleCalc* destination,
                                IRovaLogger* logger);
  // The next frame's (source, destination) counts.
  std::pair<INT, INT> Next();

 private:
  platform::ComPtr<IRovaSampleCalc> source_;
  IRovaSampleCalc* destination_ = nullptr;
  INT speed_ = 100;
  double carry_ = 0;
};
