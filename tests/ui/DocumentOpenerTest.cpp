/*
 * Runs OpenDocument on real files and folders and checks both its result and whether the call
 * reached the opener installed in the services. The opener just records the path and reports
 * success, so a refusal must come from OpenDocument itself, and no outside program is started.
 * Each case gets fresh services and a fresh opener, which keeps the counts from carrying over.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/text/Path.h"
#include "platform/ui/DocumentOpener.h"
#include "platform/ui/Services.h"
#include "support/ScopedServices.h"
#include "support/TemporaryFolder.h"

namespace {

class RecordingOpener final : public platform::ui::DocumentOpener {
 public:
  bool Open(const std::wstring& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::wstring> opened;
};

// The mode is set with chmod after the file is made, because the mode at creation depends on the
// process's umask.
std::filesystem::path MakeFile(const TemporaryFolder& folder, const std::string& name, mode_t mode) {
  const std::filesystem::path path = folder.File(name);
  std::ofstream(path) << "x";
  ::chmod(path.c_str(), mode);
  return path;
}

TEST(OpenDocument, OpensDocumentsAndFoldersButNeverStartsAProgram) {
  TemporaryFolder folder;
  struct Case {
    std::string name;
    std::wstring path;
    bool opened;
  };
  // Mode 0601 lets others execute the file but not its owner, so a check of the owner's bit alone
  // would miss it. The desktop launcher has the same mode and content as report.pdf, so its name
  // must be what refuses it.
  const Case cases[] = {
      {"folder", platform::WideFromPath(folder.Path()), true},
      {"document", platform::WideFromPath(MakeFile(folder, "report.pdf", 0644)), true},
      {"document with spaces", platform::WideFromPath(MakeFile(folder, "my report.txt", 0600)), true},
      {"executable", platform::WideFromPath(MakeFile(folder, "tool", 0755)), false},
      {"executable by others only", platform::WideFromPath(MakeFile(folder, "other", 0601)), false},
      {"desktop launcher", platform::WideFromPath(MakeFile(folder, "start.desktop", 0644)), false},
      {"missing", platform::WideFromPath(folder.File("missing.pdf")), false},
      {"empty", L"", false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedServices services;
    RecordingOpener opener;
    services->documents = &opener;

    EXPECT_EQ(platform::ui::OpenDocument(c.path), c.opened);
    EXPECT_EQ(opener.opened.size(), c.opened ? 1U : 0U);
  }
}

}  // namespace
