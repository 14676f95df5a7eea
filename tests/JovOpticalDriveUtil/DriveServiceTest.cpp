/*
 * Runs CRemovableDriveUtil against fixed mount points, a fake IMAPI layer, scripted message boxes
 * and a DriveSystem whose command runner and free-space query are lambdas. The fixture wires these
 * together; a test then changes the fake drive or the fixture's values, calls a new service object
 * and checks the result, the boxes, the commands and the log. Formatting shows up as a recorded
 * command line, erasing and ejecting as counters in the fake drive. The tests at the end use the
 * recorder wrapper, the UDF formatting functions and the waiting window directly.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include "FakeImapi.h"
#include "JovOpticalDriveUtil/CDlgWaiting.h"
#include "JovOpticalDriveUtil/CRemovableDriveUtil.h"
#include "JovOpticalDriveUtil/DriveStrings.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using Level = RecordingLogWriter::Level;

class FixedVolumes final : public VolumeProvider {
 public:
  std::vector<MountedVolume> volumes;
  std::vector<MountedVolume> MountedVolumes() override { return volumes; }
  // An error of 0 with an empty list means the query worked and found no device.
  std::vector<UsbStorageDevice> UsbStorageDevices(int& error) override {
    error = 0;
    return {};
  }
};

MountedVolume Volume(const char* mountPoint, bool removable, bool usb, bool floppy = false, bool optical = false) {
  MountedVolume volume;
  volume.mountPoint = mountPoint;
  volume.removable = removable;
  volume.usb = usb;
  volume.floppy = floppy;
  volume.optical = optical;
  return volume;
}

// Media type numbers as IMAPI's physical media type enumeration defines them.
constexpr LONG kDvdPlusRw = 7, kCdR = 2, kDvdR = 9, kBdR = 18, kBdRe = 19;

class DriveService : public testing::Test {
 protected:
  DriveService() {
    // The stick is listed for being removable and the hard disk for being on USB. The floppy and
    // the two plain volumes must drop out, and the optical volume may come only from the recorder
    // list, or it would appear twice.
    volumes_.volumes = {Volume("/", false, false),
                        Volume("/media/stick", true, true),
                        Volume("/media/usbdisk", false, true),
                        Volume("/media/floppy", true, true, true),
                        Volume("/media/cdrom", true, false, false, true),
                        Volume("/data", false, false)};
    // Only sr0 counts as writable: sr1 shares 0x08 and 0x10 with it, so the further profiles make
    // the difference. The third drive cannot be initialized and must be passed over without
    // spoiling the list.
    imapi_.Add(L"/dev/sr0", {0x08, 0x10, 0x1A, 0x1B}, {L"/media/cdrom"});
    imapi_.Add(L"/dev/sr1", {0x08, 0x10}, {L"/media/dvdrom"});
    imapi_.Add(L"/dev/sr2", {0x41}).initializeFails = true;
    services_->messageBoxes = &boxes_;
    // Both lambdas read the fixture's members when called, so a test can change the exit code or
    // the free space after construction.
    system_.run = [this](const std::vector<std::string>& arguments) {
      commands_.push_back(arguments);
      return formatExit_;
    };
    system_.freeBytes = [this](const std::wstring&) { return freeBytes_; };
  }

  // A new service for each call, so results cannot depend on state kept from an earlier one.
  CRemovableDriveUtil Service() { return CRemovableDriveUtil(log_.Get(), volumes_, system_); }
  HWND Parent() { return platform::ui::HandleOf(&parent_); }

  FakeDrive& Recorder() { return imapi_.Drive(L"/dev/sr0"); }
  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& request : boxes_.Requests()) texts.push_back(request.text);
    return texts;
  }

  FakeImapi imapi_;
  FixedVolumes volumes_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  DriveSystem system_;
  std::vector<std::vector<std::string>> commands_;
  int formatExit_ = 0;
  ULONGLONG freeBytes_ = 0;
  QWidget parent_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

}  // namespace

TEST_F(DriveService, ListsRemovableDrivesThenWritableRecorders) {
  // The list starts with a stale entry, which the call must remove rather than append to.
  JovRemovableDriveList list = {std::make_shared<JOV_REMOVABLE_DRIVE_INFO>(JOV_REMOVABLE_DRIVE_INFO{L"old", L""})};
  Service().GetDriveList(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->drive, L"/media/stick");
  EXPECT_EQ(list[1]->drive, L"/media/usbdisk") << "a USB hard disk counts as removable";
  EXPECT_EQ(list[2]->drive, L"/media/cdrom");
  EXPECT_EQ(list[2]->productId, L"DVD RW DRIVE");
  EXPECT_EQ(list[0]->productId, L"");
  EXPECT_EQ(log_->Count(Level::Info, L"drive : /media/dvdrom is not writable"), 1);

  imapi_.itemFails = true;
  Service().GetDriveList(list);
  EXPECT_EQ(list.size(), 2u) << "a recorder without identifier is left out";
  imapi_.masterFails = true;
  Service().GetDriveList(list);
  EXPECT_EQ(list.size(), 2u) << "the removable drives stay when the master cannot be made";
}

// The mount point must match whole path components and case: /media/cdromX only shares leading
// characters, and /media lies above the recorder. A folder off the recorder is reported as
// writable without a look at any medium.
TEST_F(DriveService, OnlyFoldersOnARecorderAreChecked) {
  const struct {
    const wchar_t* folder;
    int isOptical;
  } cases[] = {
      {L"/media/cdrom", 1},        {L"/media/cdrom/Export", 1}, {L"/media/cdromX/Export", 0},
      {L"/MEDIA/CDROM/Export", 0}, {L"/media/stick/Export", 0}, {L"/media", 0},
  };
  Recorder().mediaType = kDvdPlusRw;
  // With space left, the rewritable disc passes without the question about erasing.
  freeBytes_ = 1 << 20;
  for (const auto& c : cases) {
    // Starting at -1 shows that the call sets both values, even for folders off a recorder.
    int isOptical = -1, writable = -1;
    EXPECT_EQ(Service().CheckDriveWritable(Parent(), c.folder, isOptical, writable), S_OK) << c.folder;
    EXPECT_EQ(isOptical, c.isOptical) << c.folder;
    EXPECT_EQ(writable, 1) << c.folder;
  }
  EXPECT_TRUE(boxes_.Requests().empty());
}

// Each row is refused or accepted at a different stage: no medium, no status, a type that is not
// supported, then free space. Type 12 is reported to the user as unknown, while type 25 fails with
// no box at all.
TEST_F(DriveService, MediumCheckAnswersByMediaTypeAndSpace) {
  const struct {
    const char* name;
    bool hasMedia;
    bool statusFails;
    LONG mediaType;
    ULONGLONG freeBytes;
    int writable;
    const wchar_t* box;
  } cases[] = {
      {"empty drive", false, false, 0, 0, 0, kTextNoMedia},
      {"status unknown", true, true, kDvdR, 0, 0, kTextNoStatus},
      {"unknown media", true, false, 0, 0, 0, kTextUnknownMedia},
      {"disk type", true, false, 12, 0, 0, kTextUnknownMedia},
      {"written CD-R with space", true, false, kCdR, 4096, 1, nullptr},
      {"full CD-R", true, false, kCdR, 0, 0, kTextInsertEmpty},
      {"type above 19", true, false, 25, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    Recorder().hasMedia = c.hasMedia;
    Recorder().statusFails = c.statusFails;
    Recorder().mediaType = c.mediaType;
    freeBytes_ = c.freeBytes;
    const size_t boxesBefore = boxes_.Requests().size();
    // Queued for every row, since it is not yet known whether a box will come.
    boxes_.Answer(IDOK);
    int isOptical = 0, writable = -1;
    EXPECT_EQ(Service().CheckDriveWritable(Parent(), L"/media/cdrom/x", isOptical, writable),
              c.writable ? S_OK : E_FAIL)
        << c.name;
    EXPECT_EQ(writable, c.writable) << c.name;
    if (c.box) {
      ASSERT_EQ(boxes_.Requests().size(), boxesBefore + 1) << c.name;
      EXPECT_EQ(boxes_.Requests().back().text, c.box) << c.name;
      EXPECT_EQ(boxes_.Requests().back().caption, kTextError) << c.name;
      EXPECT_TRUE(boxes_.Requests().back().centred) << c.name;
    } else {
      EXPECT_EQ(boxes_.Requests().size(), boxesBefore) << c.name;
      // No box used up the queued answer. A new script drops it, so that it cannot answer a later
      // row, and the request count starts again from 0.
      boxes_ = ScriptedMessageBoxes();
      services_->messageBoxes = &boxes_;
    }
  }
  EXPECT_TRUE(commands_.empty());
}

// The medium decides the revision and the option: DVD-R gets UDF 2.01 with option 1, BD-R 2.60 and
// BD-RE 2.50, both with option 3.
TEST_F(DriveService, BlankMediaAreFormattedWithTheirUdfRevisionAtOnce) {
  const struct {
    LONG mediaType;
    const char* revision;
    const wchar_t* option;
  } cases[] = {{kDvdR, "--udfrev=0x0201", L"Option : 0x00000001"},
               {kBdR, "--udfrev=0x0260", L"Option : 0x00000003"},
               {kBdRe, "--udfrev=0x0250", L"Option : 0x00000003"}};
  // Formatting only records a command and leaves the fake medium blank, so one setting serves all
  // rows and the failing run below.
  Recorder().blank = true;
  for (const auto& c : cases) {
    Recorder().mediaType = c.mediaType;
    commands_.clear();
    int isOptical = 0, writable = 0;
    EXPECT_EQ(Service().CheckDriveWritable(Parent(), L"/media/cdrom", isOptical, writable), S_OK);
    EXPECT_EQ(writable, 1);
    ASSERT_EQ(commands_.size(), 1u);
    // The last argument is the recorder's device, found from the mount point that was passed in.
    EXPECT_EQ(commands_[0], (std::vector<std::string>{"mkudffs", c.revision,
                                                      "--label=" + platform::WideToUtf8(TodayLabel()), "/dev/sr0"}));
    EXPECT_TRUE(log_->Mentions(c.option));
  }
  EXPECT_TRUE(boxes_.Requests().empty()) << "a blank medium is formatted without a question";

  // A non-zero exit code of the format command must turn the whole check into a failure.
  formatExit_ = 1;
  int isOptical = 0, writable = 0;
  EXPECT_EQ(Service().CheckDriveWritable(Parent(), L"/media/cdrom", isOptical, writable), E_FAIL);
  EXPECT_EQ(writable, 0);
  EXPECT_EQ(log_->Count(Level::Info, L"Process exited abnormally."), 1);
  // Three successful runs and the failed one.
  EXPECT_EQ(log_->Count(Level::Info, L"mkudffs --udfrev="), 4) << "the command is logged each time";
}

// The second question comes only after a Yes to the first, and any No ends the check with E_FAIL
// and an untouched disc.
TEST_F(DriveService, AWrittenRewritableDiscIsErasedOnlyAfterTwoYes) {
  Recorder().mediaType = kDvdPlusRw;
  const struct {
    std::vector<int> answers;
    int erases;
    HRESULT result;
  } cases[] = {{{IDNO}, 0, E_FAIL}, {{IDYES, IDNO}, 0, E_FAIL}, {{IDYES, IDYES}, 1, S_OK}};
  for (const auto& c : cases) {
    Recorder().blank = false;
    Recorder().erases = 0;
    // A script for each row, so that requests 0 and 1 are this row's two questions.
    ScriptedMessageBoxes boxes;
    services_->messageBoxes = &boxes;
    for (int answer : c.answers) boxes.Answer(answer);
    int isOptical = 0, writable = 0;
    EXPECT_EQ(Service().CheckDriveWritable(Parent(), L"/media/cdrom", isOptical, writable), c.result);
    EXPECT_EQ(Recorder().erases, c.erases);
    // Writable exactly when the disc was erased, so the count of 0 or 1 serves for both.
    EXPECT_EQ(writable, c.erases);
    ASSERT_EQ(boxes.Requests().size(), c.answers.size());
    EXPECT_EQ(boxes.Requests()[0].text, kTextAskErase);
    EXPECT_EQ(boxes.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (c.answers.size() > 1) {
      EXPECT_EQ(boxes.Requests()[1].text, kTextContentLost);
    }
  }
  // These totals cover all three rows: two were cancelled, and only the last took exclusive
  // access, erased and formatted.
  EXPECT_EQ(log_->Count(Level::Info, L"erase cancelled"), 2);
  EXPECT_EQ(Recorder().exclusiveAcquired, 1);
  EXPECT_EQ(Recorder().exclusiveReleased, 1);
  EXPECT_EQ(Recorder().lastClientName, L"Fernhill");
  EXPECT_EQ(commands_.size(), 1u) << "the erased disc is formatted";

  Recorder().eraseFails = true;
  Recorder().blank = false;
  // The scripts of the loop are gone by now, so the services must point to the fixture's boxes
  // again before the next check.
  services_->messageBoxes = &boxes_;
  boxes_.Answer(IDYES);
  boxes_.Answer(IDYES);
  int isOptical = 0, writable = 0;
  EXPECT_EQ(Service().CheckDriveWritable(Parent(), L"/media/cdrom", isOptical, writable), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"erase media failed : IDiscFormat2Erase->EraseMedia Failed - Error:0x80004005"),
            1);
  EXPECT_EQ(Recorder().exclusiveReleased, 2) << "the access is released after a failed erase too";
  // Still the one command from the third row: a failed erase must not be followed by formatting.
  EXPECT_EQ(commands_.size(), 1u);
}

TEST_F(DriveService, EjectsOnlyRecorders) {
  // A folder below the mount point is enough to find its recorder. Exclusive access taken for the
  // eject is given back.
  EXPECT_EQ(Service().EjectMedia(L"/media/cdrom/Export"), S_OK);
  EXPECT_EQ(Recorder().ejects, 1);
  EXPECT_EQ(Recorder().exclusiveReleased, 1);
  EXPECT_EQ(Service().EjectMedia(L"/media/stick"), E_FAIL);
  EXPECT_EQ(Service().EjectMedia(L"/home"), E_FAIL);
  EXPECT_EQ(Recorder().ejects, 1);
}

// A name passes with 1 to 63 characters, so 63 is accepted and 64 refused; the slash and the
// accented letter are refused as well. A refused name must not reach the drive.
TEST(DiscRecorder, ClientNamesAreCheckedBeforeTheDriveIsAsked) {
  FakeImapi imapi;
  FakeDrive& drive = imapi.Add(L"/dev/sr0", {0x1A});
  CDiscRecorderImpl recorder;
  ASSERT_EQ(recorder.Initialize(L"/dev/sr0"), S_OK);
  const struct {
    std::wstring name;
    int accepted;
  } cases[] = {{L"Fernhill", 1},
               {std::wstring(63, L'a'), 1},
               {std::wstring(64, L'a'), 0},
               {L"", 0},
               {L"a/b", 0},
               {L"Name with, - . : ; _ 09", 1},
               {L"caf\u00e9", 0}};
  int calls = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(recorder.AcquireExclusiveAccess(true, c.name), c.accepted) << platform::WideToUtf8(c.name);
    // Accepted is 1 or 0, so the sum is the number of calls the drive should have seen so far.
    calls += c.accepted;
    EXPECT_EQ(drive.exclusiveAcquired, calls);
  }
  // Indexes past the end give an empty path and profile 0; this drive has a single profile, so
  // index 1 is already outside.
  EXPECT_EQ(recorder.GetVolumePath(5), L"");
  EXPECT_EQ(recorder.GetProfile(1), 0);
  EXPECT_EQ(recorder.CanWrite(), 1);
}

TEST(UdfFormat, RefusesLabelsThatAreNotDigitsAndReportsAFailedStart) {
  std::vector<std::wstring> lines;
  int runs = 0;
  // Counts the call and returns -1, which stands for a command that could not be started.
  const CommandRunner counting = [&](const std::vector<std::string>&) { return ++runs, -1; };
  // A label with a space could smuggle a further option into the command, so it is refused before
  // the runner is called.
  EXPECT_EQ(DiskFormat(L"/dev/sr0", 0x201, L"2026 --force", 1, lines, counting), E_FAIL);
  EXPECT_EQ(runs, 0);
  lines.clear();
  // A start that failed is logged twice, first as such and then as an abnormal exit.
  EXPECT_EQ(DiskFormat(L"/dev/sr0", 0x201, L"20261217", 1, lines, counting), E_FAIL);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"mkudffs --udfrev=0x0201 --label=20261217 /dev/sr0",
                                              L"CreateProcess failed.", L"Process exited abnormally."}));
  UdfChoice choice{};
  // Types without a UDF choice, including values just outside the range at 20 and -1.
  for (LONG pressed : {0, 1, 4, 12, 14, 17, 20, -1}) EXPECT_FALSE(ChooseUdf(pressed, choice)) << pressed;
}

TEST(WaitingWindow, ShowsItsLineCentredOverTheParent) {
  QWidget parent;
  parent.setGeometry(100, 100, 800, 600);
  parent.show();
  CDlgWaiting waiting(&parent, kTextErasing);
  EXPECT_TRUE(waiting.isVisible());
  EXPECT_EQ(waiting.Message()->text().toStdWString(), kTextErasing);
  const QPoint centre = waiting.geometry().center();
  // Mapped to screen coordinates, which is what a top-level window's geometry uses: (499, 399)
  // here. One pixel of tolerance covers the rounding of halves.
  const QPoint parentCentre = parent.mapToGlobal(parent.rect().center());
  EXPECT_LE(std::abs(centre.x() - parentCentre.x()), 1);
  EXPECT_LE(std::abs(centre.y() - parentCentre.y()), 1);
  SaveScreenshot(waiting);
}
