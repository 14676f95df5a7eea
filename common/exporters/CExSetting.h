#pragma once
// The settings document of an exporter plug-in: "<library>.xml" in the
// folder "Exporter" below the product's data folder, root "sov5client" with
// "setting" and, below it, "general". Made and loaded when the exporter is
// made, shared by its pages and dialogs through a shared_ptr, and saved when
// the last owner lets go; until then changes live in memory, seen at once by
// every owner. A file that does not parse or has another root gives the
// defaults and is kept as "<name>.bad" (CSettingDocument.h).
//
// Every getter that does not find its element adds it with its default, so
// the save writes the defaults into the file. Nothing here throws: without
// memory a getter answers its default.
//
// Threads: the host's UI thread; the document has no lock of its own.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "JovProductPlayerSetting.h"
#include "common/xml/CSettingDocument.h"

// One row of the encode presets' order and visibility.
struct ExPresetRow {
  std::wstring presetName;
  // The preset file's name.
  std::wstring fileName;
  // 1 shown, 0 hidden.
  INT enable = 1;
};

// A number of "general" with its default.
struct ExSettingIntKey {
  const char* name;
  INT defaultValue;
};
// 0 do nothing, 1 open the file's location, 2 register.
inline constexpr ExSettingIntKey kExLastPostActionId{"lastPostActionID", 0};
// 0 software, 1 Intel Quick Sync Video, 2 NVIDIA NVENC, 3 AMD VCE.
inline constexpr ExSettingIntKey kExH264Encoder{"h264Encoder", 0};
// 1 Intel Quick Sync Video, 2 NVIDIA NVENC, 3 AMD VCE, 0 none available.
inline constexpr ExSettingIntKey kExHevcEncoder{"hevcEncoder", 0};
// With several channels: 1 the channel name is appended, 2 the channel number.
inline constexpr ExSettingIntKey kExMultiTrackFileNaming{"multiTrackFileNaming", 1};
// 1: one channel alone is named the same way.
inline constexpr ExSettingIntKey kExIsSameSingleTrackFileNaming{"isSameSingleTrackFileNaming", 0};

// What tells the exporters' files apart: the namespace of the root and the
// folder a first export starts in.
struct ExSettingKind {
  const char* namespaceUrl;
  std::wstring (*defaultDestFolder)();
};
// "JovExEncode.xml": the user's videos folder.
extern const ExSettingKind kEncodeExSetting;
// "JovExProxyStill.xml" and "JovExCopy.xml": the user's pictures folder.
extern const ExSettingKind kProxyStillExSetting;
extern const ExSettingKind kCopyExSetting;

class CExSetting {
 public:
  // An empty document over path; Load reads it.
  CExSetting(IJovLogWriter* log, std::wstring path, const ExSettingKind& kind = kEncodeExSetting);
  // Saves: this is the last owner letting go.
  ~CExSetting();
  CExSetting(const CExSetting&) = delete;
  CExSetting& operator=(const CExSetting&) = delete;

  // Always leaves a usable document.
  void Load() noexcept;
  // Writes the document whether or not anything changed.
  [[nodiscard]] HRESULT Save() noexcept;
  const std::wstring& Path() const { return path_; }

  // "general", created as the last child of "setting" when missing; null
  // only when memory ran out.
  tinyxml2::XMLElement* GetGeneral() noexcept;
  // The child's number; an element without text, or whose text is not a
  // number, reads as 0. A null parent gives the default.
  INT GetInt(tinyxml2::XMLElement* parent, const char* name, INT defaultValue) noexcept;
  INT GetInt(tinyxml2::XMLElement* parent, const ExSettingIntKey& key) noexcept {
    return GetInt(parent, key.name, key.defaultValue);
  }
  // An element without text reads as the empty text.
  std::wstring GetText(tinyxml2::XMLElement* parent, const char* name, std::wstring_view defaultValue) noexcept;
  [[nodiscard]] HRESULT SetInt(tinyxml2::XMLElement* parent, const char* name, INT value) noexcept;
  [[nodiscard]] HRESULT SetText(tinyxml2::XMLElement* parent, const char* name, std::wstring_view value) noexcept;

  // The name of the preset used last.
  std::wstring GetLastEncodePreset() noexcept;
  // The destination used last; by default the kind's folder.
  std::wstring GetDestFolder() noexcept;
  [[nodiscard]] HRESULT SetDestFolder(std::wstring_view folder) noexcept;
  std::wstring GetLastFixedDestFolderPresetName() noexcept;

  // "presetList" under "general", created when missing.
  tinyxml2::XMLElement* GetPresetList() noexcept;
  // Appends one row per "preset" element in document order; missing
  // children are created with their defaults (empty, empty, 1).
  [[nodiscard]] HRESULT ReadPresets(std::vector<ExPresetRow>& rows) noexcept;
  [[nodiscard]] HRESULT AddPreset(tinyxml2::XMLElement* presetList, const ExPresetRow& row) noexcept;

 private:
  std::wstring path_;
  const ExSettingKind& kind_;
  CSettingDocument document_;
  bool loaded_ = false;
};

// The settings file of the exporter library libraryName ("JovExEncode"):
// "<data folder>/Exporter/<libraryName>.xml"; empty without a data folder.
std::wstring ExporterSettingPath(IJovProductPlayerSetting* product, std::wstring_view libraryName);

// A loaded document over path; null only when memory ran out.
std::shared_ptr<CExSetting> CreateExSetting(IJovLogWriter* log, std::wstring path,
                                            const ExSettingKind& kind = kEncodeExSetting) noexcept;
