#pragma once
// What a content clip record holds once its content file has been read, and
// the build step that reads it.

#include <string>
#include <vector>

#include "PaxContentParser.h"
#include "YolClipInfo.h"
#include "YolImHaldenContent/MovieDuration.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

struct MovieFileInfo {
  std::wstring path;
  LONG durationMs = 0;
};

struct ChapterInfo {
  std::wstring path;
  // -1: a channel thumbnail or a still not placed on the timeline.
  LONG timeMs = -1;
};

struct ChannelInfo {
  LONG id = 0;
  std::vector<MovieFileInfo> movies;
  std::vector<ChapterInfo> chapters;
  LONG totalMs = 0;
};

// Everything a record is made from.
struct ContentClipSetup {
  // Version-2 records keep their movies per channel, tag texts and DICOM data.
  bool multiChannel = false;
  std::wstring presetName;
  GUID presetId{};
  void* owner = nullptr;
  std::wstring importerName;
  GUID importerId{};
  std::wstring contentPath;
  platform::ComPtr<IPaxContentParser> parser;
  LONG checkSum = 0;
  INT useRecordingTotalDuration = 1;
  platform::Event* stop = nullptr;
  MovieReaderChoice reader;
  CJovLog log;
};

struct ContentClipModel {
  std::wstring title;
  LONGLONG totalSize = 0;
  // Version 1: the movies of every channel.
  std::vector<MovieFileInfo> movies;
  std::vector<ChapterInfo> chapters;
  // Version 1: channel thumbnails and mark stills, in the order found.
  std::vector<std::wstring> copyPaths;
  // Version 2.
  std::vector<ChannelInfo> channels;
  LONG longestChannelMs = 0;
  bool is3D = false;
  std::vector<std::wstring> tags;

  platform::ComPtr<IYolClipAdditionalInfo> additional;
  platform::ComPtr<IYolClipMedicalInfo> medical;
  platform::ComPtr<IYolClipDicomInfo> dicom;
};

// Reads the content into model. The content's failure, E_ABORT when stop is
// set, or the failure to make the additional information.
[[nodiscard]] HRESULT BuildContentClip(const ContentClipSetup& setup, ContentClipModel& model);
