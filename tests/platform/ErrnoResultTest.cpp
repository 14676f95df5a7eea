/*
 * Checks how errno values become HRESULTs, first through the general mapping and then through the
 * one for failed writes, where the caller supplies both possible answers. Each test walks a table
 * of error numbers and expected results.
 */
#include "platform/win/ErrnoResult.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrnoResult, MapsSystemErrorsToTheirWin32Equivalents) {
  struct Case {
    int error;
    HRESULT expected;
  };
  // The Win32 results are 0x80070000 plus the error code: ERROR_DISK_FULL is 112, or 0x70, which
  // gives 0x80070070.
  const Case cases[] = {
      {ENOSPC, static_cast<HRESULT>(0x80070070)},        // ERROR_DISK_FULL, not ERROR_OUT_OF_PAPER
      {EDQUOT, static_cast<HRESULT>(0x8007050F)},        // ERROR_DISK_QUOTA_EXCEEDED
      {EROFS, static_cast<HRESULT>(0x80070013)},         // ERROR_WRITE_PROTECT
      {EACCES, E_ACCESSDENIED},                          //
      {EPERM, E_ACCESSDENIED},                           //
      {ENOENT, static_cast<HRESULT>(0x80070002)},        // ERROR_FILE_NOT_FOUND
      {EISDIR, static_cast<HRESULT>(0x8007010B)},        // ERROR_DIRECTORY
      {ENAMETOOLONG, static_cast<HRESULT>(0x800700CE)},  // ERROR_FILENAME_EXCED_RANGE
      {EFBIG, static_cast<HRESULT>(0x800700DF)},         // ERROR_FILE_TOO_LARGE
      {ENOMEM, E_OUTOFMEMORY},                           //
      {0, E_FAIL},                                       // a failure that left no error number
      {EPIPE, E_FAIL},                                   // 32 would read as ERROR_SHARING_VIOLATION
  };
  // The error number is printed on failure, since the loop gives the cases no other name.
  for (const Case& c : cases) EXPECT_EQ(platform::HResultFromErrno(c.error), c.expected) << c.error;
}

TEST(ErrnoResult, AWriteFailureIsADiskFullOnlyWhenSpaceOrQuotaRanOut) {
  constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80040510);
  constexpr HRESULT kWriteFault = static_cast<HRESULT>(0x80040506);
  const struct {
    int error;
    // EFBIG counts as a write fault here: the file met a size limit, but the disk still has room.
    HRESULT expected;
  } cases[] = {{ENOSPC, kDiskFull}, {EDQUOT, kDiskFull}, {EIO, kWriteFault}, {EFBIG, kWriteFault}, {0, kWriteFault}};
  for (const auto& c : cases) EXPECT_EQ(platform::WriteFailureFromErrno(c.error, kDiskFull, kWriteFault), c.expected);
}

}  // namespace
