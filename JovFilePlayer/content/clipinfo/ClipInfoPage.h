#pragma once
// The clip information page of the player: the opened clip's recording date,
// length and comment, the patient and operation data of its content
// description (with the browser's masks applied before any value is
// written), and the container, video and audio properties of every file on
// the timeline, as one UTF-8 HTML 4.01 text built in memory.
//
// Threads: the caller's. The readers are only asked for format information,
// which they answer while the player plays.

#include <functional>
#include <string>

#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"

struct ClipInfoPageInputs {
  IJovProductPlayerSetting* product = nullptr;
  IJovPlayerSetting* settings = nullptr;
  // The browser's services; null when it does not offer them.
  IServerApiClipComment* clipComment = nullptr;
  IServerApiMedicalInfoMask* medicalMask = nullptr;
  // Both null when no clip is open.
  const _SOURCE_INFO* source = nullptr;
  IRovaTimeLineFilePlayer* player = nullptr;
  // The horizontal DPI scale; the caption column is 180 pixels at 1.0.
  float scaleX = 1.0F;
  // Today's local date, for ages not taken at the recording date.
  std::function<SYSTEMTIME()> today;
};

std::string BuildClipInfoPage(const ClipInfoPageInputs& inputs);
