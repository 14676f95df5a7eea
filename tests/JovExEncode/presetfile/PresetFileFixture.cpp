/*
 * Assembles preset XML as plain text, writes it to disk and runs it through LoadEncoderPresetFile
 * with a fresh logger for each load. Text flows from Stream through Streams into Document, then
 * LoadText puts it in a file and hands the path to Load. The returned Loaded keeps the result
 * code, preset and log lines, so a test can inspect them after the logger has gone.
 */
#include "PresetFileFixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/text/Path.h"

namespace preset_fixture {

std::string Stream(std::string_view kind, std::string_view id, std::string_view settings) {
  // Nothing is escaped, so settings can carry nested elements as they are.
  std::string text = "<" + std::string(kind) + "><guid>" + std::string(id) + "</guid>";
  text += settings;
  return text + "</" + std::string(kind) + ">";
}

std::string Document(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<sov5client xmlns=\"urn:zarvo:sov5client\" version=\"1\">\n<encodePreset>\n" +
         std::string(body) + "\n</encodePreset>\n</sov5client>\n";
}

std::string Streams(std::string_view container, std::string_view video, std::string_view audio,
                    std::string_view containerSettings, std::string_view videoSettings,
                    std::string_view audioSettings) {
  return Stream("container", container, containerSettings) + Stream("video", video, videoSettings) +
         Stream("audio", audio, audioSettings);
}

// data_ must stay declared before folder_, whose initializer already calls it.
PresetFolder::PresetFolder() : folder_(data_.File("EncodePreset")) { std::filesystem::create_directory(folder_); }

std::wstring PresetFolder::Write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path path = folder_ / name;
  // Binary mode keeps the bytes exact, and the temporary stream closes here, before the path is
  // returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return platform::WideFromPath(path);
}

std::vector<std::wstring> Loaded::Faults() const {
  std::vector<std::wstring> faults;
  for (const auto& line : lines)
    if (line.level == RecordingTeskLogger::Level::Error || line.level == RecordingTeskLogger::Level::Warn)
      faults.push_back(line.text);
  return faults;
}

Loaded Load(std::wstring_view path) {
  const auto logger = RecordingTeskLogger::Create();
  Loaded loaded;
  ITeskDBEncoderSetting* preset = nullptr;
  loaded.hr = LoadEncoderPresetFile(logger.Get(), path, &preset);
  // The reference the load handed out, taken over.
  if (preset) {
    loaded.preset = platform::ComPtr<ITeskDBEncoderSetting>(preset);
    preset->Release();
  }
  // Checked on each load, whichever test asked for it.
  EXPECT_EQ(SUCCEEDED(loaded.hr), preset != nullptr) << "a preset exactly when the load succeeds";
  loaded.lines = logger->Lines();
  return loaded;
}

Loaded LoadText(std::string_view text) {
  const PresetFolder folder;
  return Load(folder.Write("preset.xml", text));
}

}  // namespace preset_fixture
