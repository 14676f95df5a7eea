/*
 * Exercises a library that is loaded when it is bound: one test names a file that does not exist,
 * the other a real module. A failed load is logged a single time and its result comes back from
 * every later call. An entry point is written through a typed pointer, and a name the module lacks
 * gives a Win32 error and a log line, which the tests look up in a recording logger.
 */
#include <gtest/gtest.h>

#include "RovaReader/stills/LazyLibrary.h"
#include "RovaTool.h"
#include "support/RecordingLogger.h"

namespace {

class LazyLibraryTest : public ::testing::Test {
 protected:
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  // Declared after logger_ because members are initialised in declaration order and this one takes
  // its pointer.
  CRovaLog log_{logger_.Get()};
};

TEST_F(LazyLibraryTest, MissingLibraryIsReportedOnceAndNeverThrows) {
  LazyLibrary library(platform::ProgramFolder() / "libmissing-driver.so.1");
  const HRESULT first = library.Bind(log_);
  EXPECT_TRUE(FAILED(first));
  EXPECT_EQ(library.Bind(log_), first);
  void (*entry)() = nullptr;
  // Asking for an entry point after the failed load gives the same result, adds no log line and
  // leaves the pointer null.
  EXPECT_EQ(library.Entry("cuInit", entry, log_), first);
  EXPECT_EQ(entry, nullptr);
  ASSERT_EQ(logger_->Lines().size(), 1u);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"LoadLibrary("));
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"libmissing-driver.so.1) failed"));
}

TEST_F(LazyLibraryTest, EntryPointsOfALoadedLibrary) {
  LazyLibrary library(platform::ModulePath(L"RovaTool.dll"));
  EXPECT_EQ(library.Bind(log_), S_OK);
  decltype(&CreateRovaBuffer) create = nullptr;
  ASSERT_EQ(library.Entry("CreateRovaBuffer", create, log_), S_OK);
  IRovaBuffer* buffer = nullptr;
  ASSERT_EQ(create(&buffer, 16, nullptr), S_OK);
  buffer->Release();

  void (*missing)() = nullptr;
  EXPECT_EQ(library.Entry("cuvidCreateDecoder", missing, log_), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"GetProcAddress(cuvidCreateDecoder) failed"));
}

}  // namespace
