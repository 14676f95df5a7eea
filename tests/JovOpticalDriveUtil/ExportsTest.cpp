// The library as its callers load it, on this machine: whatever drives it
// has, its optical recorders (none here) and the checks of its arguments.

#include <gtest/gtest.h>

#include "JovOpticalDriveUtil.h"
#include "platform/win/Module.h"

TEST(DriveLibrary, AnswersForFoldersOffAnyRecorder) {
  platform::Module library;
  ASSERT_EQ(library.Load(L"JovOpticalDriveUtil.dll"), S_OK);
  const auto list = library.Export<decltype(&GetWritableRemovableDriveList)>("GetWritableRemovableDriveList");
  const auto check = library.Export<decltype(&CheckOpticalDriveWritable)>("CheckOpticalDriveWritable");
  const auto eject = library.Export<decltype(&EjectOpticalMedia)>("EjectOpticalMedia");
  ASSERT_TRUE(list && check && eject);

  JovRemovableDriveList drives = {std::make_shared<JOV_REMOVABLE_DRIVE_INFO>()};
  EXPECT_EQ(list(nullptr, &drives), S_OK);
  for (const auto& drive : drives) EXPECT_FALSE(drive->drive.empty());
  EXPECT_EQ(list(nullptr, nullptr), E_POINTER);

  int isOptical = -1, writable = -1;
  EXPECT_EQ(check(nullptr, nullptr, L"/tmp", &isOptical, &writable), S_OK);
  EXPECT_EQ(isOptical, 0);
  EXPECT_EQ(writable, 1);
  EXPECT_EQ(check(nullptr, nullptr, nullptr, &isOptical, &writable), E_POINTER);
  EXPECT_EQ(eject(nullptr, nullptr, L"/tmp"), E_FAIL);
  EXPECT_EQ(eject(nullptr, nullptr, nullptr), E_POINTER);
}
