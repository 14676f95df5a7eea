#pragma once
// Preset files for the tests: documents built from their parts, written
// into the "EncodePreset" folder of a data folder of the test's own, and
// loaded with a recording logger.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "JovExEncode/presetfile/LoadEncoderPresetFile.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace preset_fixture {

// The identifiers preset files name their formats by.
inline constexpr std::string_view kMp4 = "FC80CC2D-66D0-44BC-9F2F-D6B9A243C4CB";
inline constexpr std::string_view kMpts = "E7575F84-974E-4309-939B-F2F648C1232E";
inline constexpr std::string_view kWindowsMedia = "66AF4FBA-FE44-40D4-B1C2-99895DB69F64";
inline constexpr std::string_view kHls = "206B0139-55EA-4915-BCC2-589A1BB4B468";
inline constexpr std::string_view kAvi = "92331658-BD68-423B-B611-5EF22E8F5BB2";
inline constexpr std::string_view kMxf = "566D723D-63E2-48AE-9C8F-FB26C798845A";
inline constexpr std::string_view kMov = "06176E5A-DDBB-4D28-BA1C-A066332F0C1F";
inline constexpr std::string_view kMp4Remux = "E9334E8A-7E67-4E7F-A65F-8AD55D74A8BC";
inline constexpr std::string_view kMptsPartialCopy = "0F1F6A7A-76BD-4C3D-800D-4AB957E2AA12";
inline constexpr std::string_view kDvdIso = "06DD8594-A8E0-4B34-91BC-24842389A4DC";
inline constexpr std::string_view kSmartRenderer = "3301F54A-9CC1-48AF-AB29-2ED062A5CE0B";
inline constexpr std::string_view kAvc = "52A03F67-1C09-46A9-B256-6F78B7A6156C";
inline constexpr std::string_view kHevc = "78B9E8E4-D231-4582-8E52-86FC2E78CEC0";
inline constexpr std::string_view kM2v = "31A161A4-7B6F-44BE-A0B3-94FFC9B53645";
inline constexpr std::string_view kWmv = "2B669A6D-6AF5-49ED-87C9-251107445E16";
inline constexpr std::string_view kVfwDv = "06829B66-5E8D-4ED9-8F8F-0589E9D04D77";
inline constexpr std::string_view kVfwHq = "917C0AF2-2B33-4588-A808-9D17CF4BFE68";
inline constexpr std::string_view kVfwHqx = "EB549378-5175-4332-ABF5-EE0428272572";
inline constexpr std::string_view kVfwLossless = "8F30451C-757B-42A5-AB82-4A9176A51B25";
inline constexpr std::string_view kProResFirst = "B055C4E9-EA29-4C6E-82E1-C646BC5CE954";
inline constexpr std::string_view kProResSecond = "18124BD2-FE7C-4177-90A5-406640884078";
inline constexpr std::string_view kAac = "BD11E70F-A178-4D46-8CA3-569A221925FC";
inline constexpr std::string_view kWma = "DECA5CA8-6EF3-4DD3-84A9-E9913F0BA236";
inline constexpr std::string_view kPcm = "1CAD72F1-586F-421C-ACA7-585A963037D4";

// "<kind><guid>id</guid>settings</kind>".
std::string Stream(std::string_view kind, std::string_view id, std::string_view settings = {});

// A whole preset file: declaration, root "sov5client" and "encodePreset"
// holding body.
std::string Document(std::string_view body);

// Container, video and audio elements of a format chosen by three
// identifiers, each with the given settings.
std::string Streams(std::string_view container, std::string_view video, std::string_view audio,
                    std::string_view containerSettings = {}, std::string_view videoSettings = {},
                    std::string_view audioSettings = {});

// The "EncodePreset" folder of a data folder of the test's own.
class PresetFolder {
 public:
  PresetFolder();
  const std::filesystem::path& DataFolder() const { return data_.Path(); }
  const std::filesystem::path& Folder() const { return folder_; }
  // Writes the file and gives its full path.
  std::wstring Write(const std::string& name, std::string_view bytes) const;

 private:
  TemporaryFolder data_;
  std::filesystem::path folder_;
};

struct Loaded {
  HRESULT hr = E_UNEXPECTED;
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  std::vector<RecordingTeskLogger::Line> lines;

  // The texts of the Error and Warn lines, in order.
  std::vector<std::wstring> Faults() const;
};

Loaded Load(std::wstring_view path);

// Writes text as "preset.xml" in a folder of its own and loads it.
Loaded LoadText(std::string_view text);

}  // namespace preset_fixture
