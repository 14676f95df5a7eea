/*
 * Translates the player's open flags into reader flags and preview flags by testing bits, from the
 * arguments alone.
 */
#include "RovaPlayer/timeline/OpenFlags.h"

#include <utility>

#include "RovaFileReader.h"
#include "RovaTimeLineFilePlayer.h"

UINT ReaderOpenFlags(UINT openFlags, INT track) {
  UINT flags = RovaOpen_RetryOtherSdkReader;
  // Multiplying a track 0 flag by this moves it up by track places: for track 2 the factor is 4.
  // The flags of tracks 0 to 3 must therefore stay on adjacent bits.
  const UINT bit = 1u << track;
  if (openFlags & (RovaPlayerOpen_NvdecTrack0 * bit)) flags |= RovaOpen_Nvdec;
  if (openFlags & (RovaPlayerOpen_QuickSyncTrack0 * bit)) flags |= RovaOpen_QuickSync;
  if (openFlags & (RovaPlayerOpen_AmdTrack0 * bit)) flags |= RovaOpen_Amf;
  static constexpr std::pair<UINT, UINT> kShared[] = {
      {RovaPlayerOpen_ReaderFlag8, 0x8},     {RovaPlayerOpen_ReaderFlag4, 0x4},
      {RovaPlayerOpen_ReaderFlag20, 0x20},   {RovaPlayerOpen_ReaderFlag80, 0x80},
      {RovaPlayerOpen_ReaderFlag100, 0x100}, {RovaPlayerOpen_ReaderFlag200, 0x200},
      {RovaPlayerOpen_ReaderFlag800, 0x800}, {RovaPlayerOpen_ReaderFlag1000, 0x1000},
  };
  // These flags take no account of the track.
  for (const auto& [openFlag, readerFlag] : kShared)
    if (openFlags & openFlag) flags |= readerFlag;
  return flags;
}

INT PreviewCreationFlags(UINT openFlags) {
  INT flags = 0;
  if (openFlags & RovaPlayerOpen_PresentInStep) flags |= 0x1;
  if (openFlags & RovaPlayerOpen_ForceP010) flags |= 0x4;
  return flags;
}
