/*
 * Checks the translation between local paths and the network shares mounted under them. Most tests
 * use a fixed mount table parsed from text, so their results do not depend on the machine; one
 * test mounts a real file system to see that the current table is kept up to date. The last test
 * takes UNC paths apart by their text alone and needs no table.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/files/NetworkPaths.h"

namespace {

// Lines as /proc/self/mountinfo writes them: an SMB share, an NFS export, a
// sub-folder of a share, a mount point with a space, a local disk.
const MountTable kMounts = MountTable::Parse(
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:50 / /mnt/records rw,relatime shared:30 - cifs //fileserver/Records rw,vers=3.1.1\n"
    "41 22 0:51 / /mnt/nfs rw master:4 - nfs4 archive:/export/video rw\n"
    "42 22 0:52 /Clinic\\040A /mnt/clinic\\040a rw - smb3 //fileserver/Depts rw\n"
    "43 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
    "broken line\n");

}  // namespace

TEST(NetworkPaths, MountInfoIsParsedWithItsEscapes) {
  // Six lines go in and five entries come out: the broken one is dropped and the others keep their
  // order, which the indexes below rely on.
  ASSERT_EQ(kMounts.Entries().size(), 5u);
  // The mount table writes a space as \040, its octal code (4 * 8 = 32), and parsing turns it
  // back.
  EXPECT_EQ(kMounts.Entries()[3].mountPoint, "/mnt/clinic a");
  EXPECT_EQ(kMounts.Entries()[3].root, "/Clinic A");
  EXPECT_EQ(kMounts.Entries()[1].fileSystem, "cifs");
  EXPECT_EQ(kMounts.Entries()[2].source, "archive:/export/video");
}

// The table is kept between calls: a mount and its removal after it was
// first read must each show in the next one.
TEST(NetworkPaths, TheCurrentMountsFollowAMountAndItsRemoval) {
  std::string folder = (std::filesystem::temp_directory_path() / "vyra-mount-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so folder has to be a writable string and holds the
  // real name only after this call.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  // Cleans up however the test ends, also after a failed ASSERT or the skip. Errors are ignored,
  // since by then the folder is often no longer mounted.
  struct Removed {
    const std::string& folder;
    ~Removed() {
      ::umount2(folder.c_str(), MNT_DETACH);
      ::rmdir(folder.c_str());
    }
  } removed{folder};
  const auto mountPointOf = [&] {
    const auto mount = MountTable::Current().MountOf(folder);
    return mount ? mount->mountPoint : std::string();
  };
  // Before the mount, the folder belongs to a mount further up. This first look also gets the
  // table read, so the checks below show that a table already read is brought up to date.
  ASSERT_NE(mountPointOf(), folder);
  // Mounting needs privileges that a test process often lacks, so a refusal skips the test.
  if (::mount("vyra-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "this process may not mount: " << std::strerror(errno);
  EXPECT_EQ(mountPointOf(), folder) << "the mount made since";
  ASSERT_EQ(::umount(folder.c_str()), 0);
  EXPECT_NE(mountPointOf(), folder) << "the mount removed since";
}

TEST(NetworkPaths, LocalAndUncFormsOfSharedPaths) {
  const struct {
    const wchar_t* path;
    BOOL remote;
    const wchar_t* unc;
  } cases[] = {
      {L"/mnt/records/2026/clip.mp4", TRUE, L"//fileserver/Records/2026/clip.mp4"},
      {L"/mnt/records", TRUE, L"//fileserver/Records"},
      {L"/mnt/recordsX/clip.mp4", FALSE, L"/mnt/recordsX/clip.mp4"},
      {L"/mnt/nfs/a.mp4", TRUE, L"//archive/export/video/a.mp4"},
      {L"/mnt/clinic a/b.mp4", TRUE, L"//fileserver/Depts/Clinic A/b.mp4"},
      {L"/media/usb/c.mp4", FALSE, L"/media/usb/c.mp4"},
      {L"/home/user/d.mp4", FALSE, L"/home/user/d.mp4"},
  };
  for (const auto& c : cases) {
    // A mount covers a path only at a full name, so /mnt/recordsX is not under /mnt/records. For
    // "/mnt/clinic a/b.mp4" the mount point is cut off, and the source //fileserver/Depts, the
    // mounted sub-folder /Clinic A and the rest /b.mp4 are joined. An NFS source
    // "archive:/export/video" becomes //archive/export/video. Paths on local disks come back
    // unchanged.
    EXPECT_EQ(IsRemoteDrivePath(c.path, kMounts), c.remote) << c.path;
    EXPECT_EQ(GetUncPath(c.path, kMounts), c.unc) << c.path;
  }
}

// The way back ignores the case of server and share and takes either slash style. Where a
// sub-folder of the share is mounted, as /Clinic A is, that part has to match and is dropped.
// Empty text means that no mount holds the path, or that it was not a UNC path.
TEST(NetworkPaths, UncPathsReachTheirMount) {
  EXPECT_EQ(LocalPathOfUnc(L"//fileserver/Records/2026/clip.mp4", kMounts), L"/mnt/records/2026/clip.mp4");
  EXPECT_EQ(LocalPathOfUnc(L"\\\\FILESERVER\\records\\x.mp4", kMounts), L"/mnt/records/x.mp4");
  EXPECT_EQ(LocalPathOfUnc(L"//fileserver/Depts/Clinic A/b.mp4", kMounts), L"/mnt/clinic a/b.mp4");
  EXPECT_EQ(LocalPathOfUnc(L"//fileserver/Recordings/x.mp4", kMounts), L"") << "another share whose name begins alike";
  EXPECT_EQ(LocalPathOfUnc(L"//otherserver/Records/x.mp4", kMounts), L"");
  EXPECT_EQ(LocalPathOfUnc(L"/mnt/records/x.mp4", kMounts), L"");
}

TEST(NetworkPaths, ShareRootAndServerOfUncPaths) {
  const struct {
    const wchar_t* path;
    const wchar_t* shareRoot;
    const wchar_t* serverPath;
  } cases[] = {
      {L"\\\\server\\share\\folder\\file.mp4", L"\\\\server\\share", L"\\\\server"},
      {L"//server/share/folder", L"//server/share", L"//server"},
      {L"//server/share", L"//server/share", L"//server"},
      {L"////server//share//x", L"////server//share", L"//server"},
      {L"\\\\", L"\\\\", L""},
      {L"/local/path", L"/local/path", L""},
  };
  for (const auto& c : cases) {
    // The share root keeps the separators as they were written, while the server path below
    // reduces a longer run to two: "////server//share//x" gives "////server//share" and
    // "//server". A local path is returned whole as its own share root but has no server.
    EXPECT_EQ(ShareRoot(c.path), c.shareRoot) << c.path;
    EXPECT_EQ(ServerPath(c.path), c.serverPath) << c.path;
  }
}
