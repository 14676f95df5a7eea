/*
 * Loads a small shared object through Module and checks the result codes, the looked-up symbols
 * and the lines that failures log. The fixture swaps the debug output sink for one that collects
 * lines before each test and puts the former one back afterwards.
 */
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include "platform/win/DebugOutput.h"

namespace {

class ModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetDebugOutputSink([this](const std::wstring& line) { lines_.push_back(line); });
  }
  void TearDown() override { platform::SetDebugOutputSink(previous_); }

  bool Logged(const std::wstring& text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::wstring::npos) return true;
    return false;
  }

  std::vector<std::wstring> lines_;
  platform::DebugOutputSink previous_;
};

TEST_F(ModuleTest, DllNameOpensTheSharedObjectInTheProgramFolder) {
  platform::Module module;
  ASSERT_EQ(module.Load(L"LoaderTestModule.dll"), S_OK);
  const auto answer = module.Export<int (*)()>("LoaderTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // The Windows name maps to the same stem with the ending .so, in the program's own folder.
  EXPECT_EQ(platform::ModulePath(L"LoaderTestModule.dll"), platform::ProgramFolder() / "LoaderTestModule.so");
}

TEST_F(ModuleTest, MissingLibraryGivesAResultCodeAndALogLine) {
  platform::Module module;
  EXPECT_EQ(module.Load(L"NoSuchModule.dll"), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_TRUE(Logged(L"NoSuchModule.so"));
}

TEST_F(ModuleTest, MissingExportGivesNullAndALogLine) {
  platform::Module module;
  ASSERT_EQ(module.Load(L"LoaderTestModule.dll"), S_OK);
  EXPECT_EQ(module.Symbol("NoSuchExport"), nullptr);
  EXPECT_TRUE(Logged(L"NoSuchExport"));

  void* factory = nullptr;
  platform::Module server;
  // The library itself loads but has no class factory entry point, so the code names a missing
  // procedure, not a missing module.
  EXPECT_EQ(platform::GetClassObjectFromModule(L"LoaderTestModule.dll", GUID_NULL, IID_IClassFactory, &factory, server),
            HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(factory, nullptr);
}

TEST_F(ModuleTest, NamesWithAFolderPartAreRefused) {
  platform::Module module;
  // Relative and absolute paths are refused alike as bad arguments, before it matters whether such
  // a file exists.
  EXPECT_EQ(module.Load(L"../LoaderTestModule.dll"), E_INVALIDARG);
  EXPECT_EQ(module.Load(L"/usr/lib/LoaderTestModule.so"), E_INVALIDARG);
  EXPECT_EQ(module.Load(L""), E_INVALIDARG);
}

TEST_F(ModuleTest, AFileThatIsNoLibraryIsRefusedWithALogLine) {
  platform::Module module;
  // LoadPath takes a whole path, unlike Load. A file that cannot be loaded gives E_FAIL, not the
  // code for a missing module.
  EXPECT_EQ(module.LoadPath(platform::ProgramFolder() / "PlatformTests"), E_FAIL);
  EXPECT_TRUE(Logged(L"LoadLibrary("));
}

}  // namespace
