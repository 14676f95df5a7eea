#include "JovFilePlayer/services/exporterhost/ExporterHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogWriter::Level;
const std::filesystem::path kBuiltPlugins = VYRA_EXPORTER_HOST_TEST_PLUGINS;

std::filesystem::path Install(const TemporaryFolder& folder, const char* name) {
  const std::filesystem::path target = folder.File(std::string(name) + ".jovex");
  std::filesystem::copy_file(kBuiltPlugins / (std::string(name) + ".jovex"), target);
  std::filesystem::permissions(target, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  return target;
}

bool IsLoaded(const std::filesystem::path& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);
  return true;
}

}  // namespace

TEST(ExporterHost, EachExporterIsLoggedWithItsPluginsVersionWhenItTellsOne) {
  TemporaryFolder folder;
  const auto versioned = Install(folder, "TestExHostVersioned");
  const auto plain = Install(folder, "TestExHostPlain");
  const auto log = RecordingLogWriter::Create();
  JovExporterModuleList modules;
  JovExporterList exporters;
  LoadJovExportersFromFolder(folder.Path(), nullptr, log.Get(), modules, exporters);

  ASSERT_EQ(exporters.size(), 2u);
  const auto lines = log->Lines();
  std::vector<std::wstring> texts;
  for (const auto& line : lines) texts.push_back(line.text);
  const auto at = [&](const std::wstring& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
  const auto versionedName = at(L"  Name                    : versioned");
  ASSERT_LT(versionedName + 2, static_cast<long>(texts.size()));
  EXPECT_EQ(texts[static_cast<std::size_t>(versionedName + 2)], L"  File Version            : 1.2.3.4");
  EXPECT_EQ(log->Count(Level::Info, L"  File Version"), 1) << "the plain plug-in tells no version";
}

TEST(ExporterHost, PluginsWithoutFfmpegUnloadWhenTheHostLetsGoOfThem) {
  TemporaryFolder folder;
  const auto plain = Install(folder, "TestExHostPlain");
  {
    JovExporterModuleList modules;
    JovExporterList exporters;
    LoadJovExportersFromFolder(folder.Path(), nullptr, nullptr, modules, exporters);
    ASSERT_EQ(exporters.size(), 1u);
    EXPECT_TRUE(IsLoaded(plain));
    exporters.clear();
    EXPECT_TRUE(IsLoaded(plain)) << "the module list still holds it";
  }
  EXPECT_FALSE(IsLoaded(plain));
}

TEST(ExporterHost, EnumeratesThePluginsBesideTheProgram) {
  // The build puts the product's exporters beside the program.
  std::size_t libraries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::ProgramFolder()))
    if (entry.path().extension() == ".jovex") ++libraries;
  ASSERT_GT(libraries, 0u);
  const auto log = RecordingLogWriter::Create();
  JovExporterModuleList modules;
  JovExporterList exporters;
  EXPECT_EQ(EnumerateExporters(nullptr, log.Get(), modules, exporters), S_OK);
  EXPECT_EQ(modules.size(), libraries);
  EXPECT_GE(exporters.size(), libraries);
  EXPECT_EQ(log->Count(Level::Info, L"enumerate exporters"), 1);
}
