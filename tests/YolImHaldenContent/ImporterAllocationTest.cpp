// The importer's answers while the heap is full: a failure value, never an
// exception out of a method of the contract, which would end the browser.

#include <gtest/gtest.h>

#include "YolImHaldenContent/CYolImHaldenContent.h"
#include "support/RefusedAllocations.h"

namespace {

// Long enough that converting it allocates.
constexpr wchar_t kContentFile[] = L"/recordings/2026/operating-room-4/morning-list/case.hdx";

TEST(ImporterUnderRefusedAllocations, AFileNameItHasNoMemoryToReadIsNotTaken) {
  platform::ComPtr<IYolImporter> importer;
  ASSERT_EQ(platform::CreateComObject<CYolImHaldenContent>(importer.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                           nullptr, nullptr),
            S_OK);
  const auto names = platform::QueryAs<IYolImporterFileNames>(importer.Get());
  ASSERT_TRUE(names);
  BOOL taken = TRUE;
  {
    const RefuseAllocations refused;
    taken = names->TakesFileName(kContentFile);
  }
  EXPECT_FALSE(taken);
  EXPECT_TRUE(names->TakesFileName(kContentFile));
}

}  // namespace
