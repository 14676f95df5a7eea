#pragma once
// The markers of one opened content: clip markers from its content
// description file and the stills the user took, in six presets, with the
// naming of still files. The player, its marks views and the still viewer
// share one manager per content. Any thread may call; the manager locks its
// lists itself.

#include <memory>
#include <string>
#include <vector>

#include "JovUiStateMarkerInfo.h"
#include "platform/com/Unknown.h"
#include "platform/win/Records.h"

struct IPaxContentParser;
namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

using JOV_UI_STATE_MARKER_INFO_PTR = std::shared_ptr<_JOV_UI_STATE_MARKER_INFO>;

// userMarkerDetailType: the clipped part of another marker's still.
constexpr INT kMarkerDetailClipped = 0x8;

// Posted with wParam 1 to the application's main window when markers were added.
constexpr UINT WM_MARKER_LIST_CHANGED = 0x9009;

// A position on the seek bar: frame and marker type.
using MarkerPosition = std::pair<INT, INT>;
// The positions of the markers at one moment, which no later change of the
// manager touches; never null.
using MarkerPositions = std::shared_ptr<const std::vector<MarkerPosition>>;

struct IJovMarkerManager : IUnknown {
  // Replaces the markers of preset 0 by the clip markers of the content.
  [[nodiscard]] virtual HRESULT LoadFromContentParser(IPaxContentParser* content, LPCWSTR contentPath) noexcept = 0;
  [[nodiscard]] virtual HRESULT LoadUserMarkerFile(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SaveUserMarkerFile(LPCWSTR path) noexcept = 0;
  // The same below an element of a caller's document (the project file).
  [[nodiscard]] virtual HRESULT LoadUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>& document,
                                                  tinyxml2::XMLElement* element) noexcept = 0;
  [[nodiscard]] virtual HRESULT SaveUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>& document,
                                                  tinyxml2::XMLElement* element) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddMarker(INT markerType, INT trackID, INT trackNo, INT frame, LPCWSTR path,
                                          INT detailType, INT previewLayout) noexcept = 0;
  virtual HRESULT Refresh() noexcept = 0;
  virtual INT GetMarkerCount() noexcept = 0;
  // E_INVALIDARG outside 0 .. count - 1.
  [[nodiscard]] virtual HRESULT GetMarker(INT index, JOV_UI_STATE_MARKER_INFO_PTR& marker) noexcept = 0;
  // Only user markers leave; the file goes too when deleteFile is set.
  [[nodiscard]] virtual HRESULT DeleteMarker(INT index, BOOL deleteFile) noexcept = 0;
  virtual HRESULT SetSortOrder(INT sortKey, INT ascending) noexcept = 0;
  virtual INT GetSortKey() noexcept = 0;
  virtual INT IsSortAscending() noexcept = 0;
  // Sorted by frame and type, without repeats: taken under the lock, since a
  // worker may add markers while the seek bar draws, and not copied.
  virtual MarkerPositions GetMarkerPositions() noexcept = 0;
  // "<base>_<track>_<frame:8>[-<sequence:4>].<ext>" in the still folder
  // (without "_<track>" for a negative track).
  [[nodiscard]] virtual HRESULT MakeStillFilePath(INT sequence, INT trackNo, INT frame, INT stillFileType,
                                                  std::wstring& path) noexcept = 0;
  virtual std::wstring GetStillFolder() noexcept = 0;

 protected:
  ~IJovMarkerManager() = default;
};
PLATFORM_INTERFACE_ID(IJovMarkerManager, "75D58691-D2E3-41CE-A1D9-2C91F65367A7");

// The analysis results' markers and still names of their own.
struct IJovMarkerManager2 : IUnknown {
  // As MakeStillFilePath, with baseName in place of the content's name.
  [[nodiscard]] virtual HRESULT MakeStillFilePathWithBase(LPCWSTR baseName, INT sequence, INT trackNo, INT frame,
                                                          INT stillFileType, std::wstring& path) noexcept = 0;
  // Removes the custom markers of the current preset; the others keep their order.
  virtual HRESULT ClearCustomMarker() noexcept = 0;
  // As AddMarker, with the result's name and description; an empty
  // markComment leaves the marker's comment empty.
  [[nodiscard]] virtual HRESULT AddCustomMarker(INT markerType, LPCWSTR markerName, LPCWSTR markerDescription,
                                                INT trackID, INT trackNo, INT frame, LPCWSTR path, INT detailType,
                                                INT previewLayout, LPCWSTR markComment) noexcept = 0;

 protected:
  ~IJovMarkerManager2() = default;
};
PLATFORM_INTERFACE_ID(IJovMarkerManager2, "CFBF5631-5C06-4E46-80FC-162C22211CC4");

// The six marker presets.
struct IJovMarkerManager3 : IUnknown {
  // An index outside 0-5 changes nothing.
  [[nodiscard]] virtual HRESULT SelectPreset(INT index) noexcept = 0;
  virtual INT GetCurrentPreset() noexcept = 0;

 protected:
  ~IJovMarkerManager3() = default;
};
PLATFORM_INTERFACE_ID(IJovMarkerManager3, "DD53D02C-754B-477E-822F-E3FFAA32AAFE");
