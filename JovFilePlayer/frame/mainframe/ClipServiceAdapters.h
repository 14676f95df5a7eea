#pragma once
// The open clip's timeline player and in/out manager behind the faces the
// project file and the server exchange take.

#include <memory>

#include "JovFilePlayer/services/clipservices/ClipServices.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"

class PlayerTimelineFiles final : public TimelineFileService {
 public:
  explicit PlayerTimelineFiles(IRovaTimeLineFilePlayer* player) : player_(player) {}
  INT GetTrackCount() override;
  INT GetFileCount(INT track) override;
  platform::ComPtr<IRovaFileReader> GetFileReader(INT track, INT file) override;

 private:
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
};

// The in/out file and its elements in the project file go through the manager.
class InOutManagerFaces final : public InOutManagerService {
 public:
  explicit InOutManagerFaces(std::shared_ptr<CInOutManager> manager) : manager_(std::move(manager)) {}
  HRESULT Save(LPCWSTR path) override { return manager_->Save(path); }
  HRESULT SaveXml(tinyxml2::XMLDocument&, tinyxml2::XMLElement* element) override { return manager_->SaveXml(element); }
  HRESULT LoadXml(tinyxml2::XMLDocument&, tinyxml2::XMLElement* element) override { return manager_->LoadXml(element); }

 private:
  std::shared_ptr<CInOutManager> manager_;
};
