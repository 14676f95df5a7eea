#pragma once
// Which composite encoder of the engine makes a preset's output, chosen by
// its video, audio and container codes.

#include "platform/win/Types.h"

enum class EncodeComposite {
  None,
  M2vAacMpts,
  M2vMpaM2ps,
  AvcAacMp4,
  AvcAacMpts,
  Wmv,
  MJpegPcmAvi,
  HevcAacMp4,
  HevcAacMpts,
  VfwPcmAvi,
  AacM4a,
  PcmWave,
};

// True for the codes that say the output has no video (no audio).
bool IsNoVideoCode(UINT video);
bool IsNoAudioCode(UINT audio);

// The first row of the table that matches; an audio code "off" (removed)
// goes with every row, "none" with none. None for any other combination.
EncodeComposite ChooseComposite(UINT video, UINT audio, UINT container);
