#pragma once
// The older MPEG-input reader's readings of its information record: the
// container code of a stream type, the audio format code of an audio type,
// the display aspect of the MPEG-2 aspect information and the field order
// of the interlace fields. Stateless; any thread.

#include <string>

#include "RovaFileReader.h"

// extension: the file's, compared without regard to case.
UINT OldReaderContainerCode(INT streamType, const std::wstring& path);

// RovaAudio_Unknown for a type the reader does not know.
INT OldReaderAudioFormatCode(INT audioType);

struct OldReaderAspect {
  INT x;
  INT y;
};
OldReaderAspect OldReaderDisplayAspect(INT aspectInformation, INT width, INT height);

struct OldReaderInterlace {
  bool progressive;
  bool topFieldFirst;
  bool h264;
  // H.264 picture structure indicators.
  bool frameCoded;
  bool fieldCoded;
  bool bottomFieldFirst;
  INT height;
};
// 0 top field first, 1 bottom field first, 2 progressive.
INT OldReaderFieldOrder(const OldReaderInterlace& interlace);
