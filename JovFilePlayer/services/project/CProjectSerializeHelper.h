#pragma once
// The project file of one set of opened files: their in/out ranges, user
// markers and audio channel maps, kept between sessions. The file is found
// again by its name, hashed from the opened paths (the content file alone,
// or the movie files of track 0 in order), so the same files always lead to
// the same project. The file holds paths and marks, never a secret.
//
// Threads: the UI thread; one helper per open clip.

#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/services/clipservices/ClipServices.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/files/MountTable.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class CProjectSerializeHelper {
 public:
  // Null interfaces stay null. mounts names the network shares a path may
  // lie on.
  CProjectSerializeHelper(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                          std::wstring contentPath, std::shared_ptr<TimelineFileService> player,
                          std::shared_ptr<InOutManagerService> inOut, IJovMarkerManager* markers,
                          MountTable mounts = MountTable::Current());
  virtual ~CProjectSerializeHelper();
  CProjectSerializeHelper(const CProjectSerializeHelper&) = delete;
  CProjectSerializeHelper& operator=(const CProjectSerializeHelper&) = delete;

  // "<first file name>.<16 hex digits>.hd6p" in the data folder's
  // "Projects" or beside the first opened file, as the settings say.
  [[nodiscard]] HRESULT CreateProjectFileName(std::wstring& path);
  // A missing file is success and changes nothing.
  [[nodiscard]] HRESULT LoadProjectFile();
  [[nodiscard]] HRESULT SaveProjectFile();
  // A damaged file fails; what was read before the damage stays applied.
  [[nodiscard]] HRESULT LoadProjectXmlFile(const std::wstring& path);
  [[nodiscard]] HRESULT SaveProjectXmlFile(const std::wstring& path);

 private:
  std::vector<std::wstring> HashedPaths();
  void ApplyChannelMaps(const tinyxml2::XMLElement* movieFileList);

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::wstring contentPath_;
  std::shared_ptr<TimelineFileService> player_;
  std::shared_ptr<InOutManagerService> inOut_;
  platform::ComPtr<IJovMarkerManager> markers_;
  MountTable mounts_;
};
