#pragma once
// The faces of the open clip's timeline player, in/out manager and mask
// preset manager that the project file and the server exchange use. The
// frame adapts its objects to them; each call comes on the UI thread.

#include <memory>

#include "RovaFileReader.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Types.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// The tracks and files of the timeline player, in timeline order.
class TimelineFileService {
 public:
  virtual ~TimelineFileService() = default;
  virtual INT GetTrackCount() = 0;
  // 0 for a track that does not exist.
  virtual INT GetFileCount(INT track) = 0;
  // Null for a file that does not exist.
  virtual platform::ComPtr<IRovaFileReader> GetFileReader(INT track, INT file) = 0;
};

// The in/out ranges of all track presets.
class InOutManagerService {
 public:
  virtual ~InOutManagerService() = default;
  // Writes the in/out exchange file (making its folder).
  [[nodiscard]] virtual HRESULT Save(LPCWSTR path) = 0;
  // Appends the in/out elements to element, or replaces all presets by the
  // ones below element (and announces the change).
  [[nodiscard]] virtual HRESULT SaveXml(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* element) = 0;
  [[nodiscard]] virtual HRESULT LoadXml(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* element) = 0;
};

// The mask presets, kept in the manager's own file.
class MaskPresetManagerService {
 public:
  virtual ~MaskPresetManagerService() = default;
  // Negative on failure, S_FALSE when the file holds no preset.
  [[nodiscard]] virtual HRESULT Load() = 0;
  [[nodiscard]] virtual HRESULT Save() = 0;
  // An empty preset document.
  virtual void ResetDocument() = 0;
};
