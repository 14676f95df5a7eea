// The preset panel's plain rules: the accordion's places, the tips of the
// presets and the removable-drive presets with their name and volume checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PresetPanelDoubles.h"
#include "ScopedVariable.h"
#include "YolFileBrowser/presetpanel/CatalogPanelLayout.h"
#include "YolFileBrowser/presetpanel/CatalogTreeBuilder.h"
#include "YolFileBrowser/presetpanel/PresetContextMenu.h"
#include "YolFileBrowser/presetpanel/PresetTipText.h"
#include "YolFileBrowser/presetpanel/RemovableDrivePresets.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

// Both fixtures below register an importer with the display name "Movie files" under this id, so a
// preset that carries it is shown under that name.
constexpr GUID kMovieImporter = platform::MakeGuid("5A1B8C11-0000-4000-8000-000000000001");
// A fixed clock for RemovableDrivePresets, so that no result depends on the day of the run.
// SYSTEMTIME puts the weekday between month and day: the 3 is Wednesday and the 8 is the day of
// the month.
constexpr SYSTEMTIME kNow{2024, 5, 3, 8, 10, 0, 0, 0};

// The lengths add up from top to bottom. In "two, collapsed" the preset header starts at 8 and is
// 24 high; a gap of 4 puts the tree at 36. Its 444 end at 480, the search header follows at 484
// and the search area at 512. That area's 80 end at 592, which leaves a margin of 8 below in a
// panel of 600.
TEST(CatalogPanelLayoutTest, SectionsTakeTheirPlacesWithTruncatedScaledLengths) {
  struct Case {
    const char* name;
    CatalogPanelLayoutInput input;
    CatalogPanelPlaces expected;
  };
  // An input reads: three sections, plug-in tree active, search expanded, panel height, header
  // height, scale. With two sections there is no plug-in header and its top is -1. Expanding the
  // search turns the sizes round: the tree shrinks to 80 (84 with three sections) and the search
  // area takes the rest. At 1.5 the margin of 8 becomes 12 and the gap of 4 becomes 6, while the
  // header height is passed in already scaled.
  const Case cases[] = {
      {"two, collapsed", {false, false, false, 600, 24, 1.0f}, {-1, 8, false, 36, 444, 484, 512, false, 80}},
      {"two, expanded", {false, false, true, 600, 24, 1.0f}, {-1, 8, false, 36, 80, 120, 148, true, 444}},
      {"two, 150 %", {false, false, false, 900, 36, 1.5f}, {-1, 12, false, 54, 666, 726, 768, false, 120}},
      {"two, 125 % truncates", {false, false, false, 700, 30, 1.25f}, {-1, 10, false, 45, 505, 555, 590, false, 100}},
      {"three, preset tree", {true, false, false, 600, 24, 1.0f}, {8, 36, false, 64, 416, 484, 512, false, 80}},
      {"three, plug-in tree", {true, true, false, 600, 24, 1.0f}, {8, 456, true, 36, 416, 484, 512, false, 80}},
      {"three, expanded", {true, false, true, 600, 24, 1.0f}, {8, 36, false, 64, 84, 152, 180, true, 412}},
      {"three, plug-in expanded", {true, true, true, 600, 24, 1.0f}, {8, 124, true, 36, 84, 152, 180, true, 412}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogPanelPlaces places = LayoutCatalogPanel(c.input);
    EXPECT_EQ(places.pluginHeaderTop, c.expected.pluginHeaderTop);
    EXPECT_EQ(places.presetHeaderTop, c.expected.presetHeaderTop);
    EXPECT_EQ(places.pluginTreeShown, c.expected.pluginTreeShown);
    EXPECT_EQ(places.treeTop, c.expected.treeTop);
    EXPECT_EQ(places.treeHeight, c.expected.treeHeight);
    EXPECT_EQ(places.searchHeaderTop, c.expected.searchHeaderTop);
    EXPECT_EQ(places.searchAreaTop, c.expected.searchAreaTop);
    EXPECT_EQ(places.finderShown, c.expected.finderShown);
    EXPECT_EQ(places.searchAreaHeight, c.expected.searchAreaHeight);
  }
}

// The unit changes at exact powers of 1024 and the rest is dropped, never rounded up. One byte
// below a megabyte is still "1023 KB", and 6335076761 bytes, about 5.9 GB, read "5 GB".
TEST(FreeSpaceTextTest, FreeSpaceIsTruncatedToItsUnit) {
  const struct {
    std::uint64_t bytes;
    const wchar_t* text;
  } cases[] = {{0, L"0 byte"},     {1023, L"1023 byte"},     {1024, L"1 KB"},       {1048575, L"1023 KB"},
               {1048576, L"1 MB"}, {1073741823, L"1023 MB"}, {1073741824, L"1 GB"}, {6335076761ULL, L"5 GB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFreeSpace(c.bytes), c.text) << c.bytes;
}

class PresetTipTest : public ::testing::Test {
 protected:
  ComPtr<FakeStore> store_ = FakeStore::Create(CLSID_YolLocalCatalogInfoManager, L"Library");
  // The second importer has no display name, which is the case that
  // ImporterNameFallsBackToTheStoredName needs.
  ImporterList importers_{
      FakeImporter::Create(L"MovieImporter", L"Movie files", kMovieImporter),
      FakeImporter::Create(L"Other", L"", platform::MakeGuid("5A1B8C11-0000-4000-8000-0000000000FF"))};
  std::vector<std::wstring> asked_;
  // Notes the folder it is asked about, so a test can tell whether and how often free space was
  // looked up. The 5 bytes above 3 GB must vanish in the text "3 GB".
  FreeSpaceQuery freeSpace_ = [this](const std::wstring& folder) -> std::optional<std::uint64_t> {
    asked_.push_back(folder);
    return 3 * 1073741824ULL + 5;
  };
};

TEST_F(PresetTipTest, FolderPresetTipListsNameImporterFolderAndFreeSpaceButNoPassword) {
  const ComPtr<IYolCatalogInfo> preset =
      MakePreset(L"Clinic A", kCatalogTypeUser, store_.Get(), L"/data/clinic", &kMovieImporter);
  // The third argument asks for the free space line. The query is then made with the preset's own
  // folder, and a single time, as the check of asked_ below shows.
  const std::optional<std::wstring> tip = BuildPresetTip(preset.Get(), importers_, true, freeSpace_);
  ASSERT_TRUE(tip);
  EXPECT_EQ(*tip,
            L"Preset :  Clinic A\nLoading preset :  Movie files\nSearch folder :  /data/clinic\n"
            L"    (Subfolders are also included in the search)\nFree space :  3 GB");
  EXPECT_EQ(asked_, std::vector<std::wstring>{L"/data/clinic"});
  EXPECT_EQ(tip->find(L"Passw0rd"), std::wstring::npos);
  EXPECT_EQ(tip->find(L"shareUser"), std::wstring::npos);
}

// A tip needs a preset of the user's own or a smart preset that rests on one. Null, the store's
// root, the favourites and a smart preset made from the root have none.
TEST_F(PresetTipTest, TipsFollowThePresetKindAndTheTree) {
  const ComPtr<IYolCatalogInfo> folderPreset = MakePreset(L"Clinic A", kCatalogTypeUser, store_.Get(), L"/data");
  ComPtr<IYolCatalogInfo> smartOverRoot;
  // The preset on which CreateSmartCatalogInfo is called becomes the base of the smart preset.
  // Here that is the root, further down a folder preset, and this difference alone decides which
  // of the two has a tip.
  ASSERT_EQ(store_->root->CreateSmartCatalogInfo(L"Smart root", smartOverRoot.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolCatalogInfo> smartOverFolder;
  ASSERT_EQ(folderPreset->CreateSmartCatalogInfo(L"Smart A", smartOverFolder.ReleaseAndGetAddressOf()), S_OK);
  const ComPtr<IYolCatalogInfo> bare = MakePreset(L"Bare", kCatalogTypeUser, store_.Get());

  EXPECT_FALSE(BuildPresetTip(nullptr, importers_, true, freeSpace_));
  EXPECT_FALSE(BuildPresetTip(store_->root.Get(), importers_, true, freeSpace_));
  EXPECT_FALSE(BuildPresetTip(store_->favorites.Get(), importers_, true, freeSpace_));
  EXPECT_FALSE(BuildPresetTip(smartOverRoot.Get(), importers_, true, freeSpace_));
  const std::optional<std::wstring> smart = BuildPresetTip(smartOverFolder.Get(), importers_, false, freeSpace_);
  ASSERT_TRUE(smart);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // tip begins with the name line.
  EXPECT_EQ(smart->rfind(L"Preset :  Smart A\n", 0), 0U);
  EXPECT_EQ(smart->find(L"Free space"), std::wstring::npos) << "the plug-in tree's tips have no free space";
  // Covers all the calls above: neither the four refused presets nor the tip built without free
  // space may touch the disk query.
  EXPECT_TRUE(asked_.empty());

  // This preset has no folder and the query yields no value, so the importer, folder and free
  // space lines all drop out and the name line is what remains.
  const std::optional<std::wstring> one =
      BuildPresetTip(bare.Get(), importers_, true, [](const std::wstring&) { return std::optional<std::uint64_t>(); });
  EXPECT_EQ(one, L"Preset :  Bare\n");
}

// Two ways lead to the stored name: the id matches an importer whose display name is empty, or it
// matches none in the list. In both cases the text kept in the folder setting is used rather than
// an empty line.
TEST_F(PresetTipTest, ImporterNameFallsBackToTheStoredName) {
  const GUID other = platform::MakeGuid("5A1B8C11-0000-4000-8000-0000000000FF");
  const GUID unknown = platform::MakeGuid("5A1B8C11-0000-4000-8000-0000000000EE");
  for (const GUID* id : {&other, &unknown}) {
    const ComPtr<IYolCatalogInfo> preset = MakePreset(L"P", kCatalogTypeUser, store_.Get(), L"/x", id);
    ComPtr<IYolWatchFolderSetting> folder;
    ASSERT_EQ(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ImporterDisplayName(folder.Get(), importers_), L"StoredImporterName");
  }
}

TEST(PresetContextMenuTest, EntriesAndTargetsFollowThePresetKind) {
  const ComPtr<FakeStore> store = FakeStore::Create(CLSID_YolLocalCatalogInfoManager, L"Library");
  const ComPtr<IYolCatalogInfo> folder = store->AddFolder(L"A", L"/a");
  const ComPtr<IYolCatalogInfo> drive = MakePreset(L"Stick", kCatalogTypeRemovable, store.Get(), L"/media/s/");
  ComPtr<IYolCatalogInfo> smart;
  ASSERT_EQ(folder->CreateSmartCatalogInfo(L"Smart", smart.ReleaseAndGetAddressOf()), S_OK);
  struct Expected {
    bool edit, del;
  };
  // A drive differs from a folder in three ways: its menu goes to the panel, its edit entry
  // carries another command, and it cannot be deleted. A smart preset is the reverse of a drive,
  // with delete but no edit. The root and the favourites allow neither.
  const struct {
    const char* name;
    IYolCatalogInfo* preset;
    bool toPanel;
    UINT editCommand;
    Expected enabled;
  } cases[] = {
      {"root", store->root.Get(), false, kCommandEditPreset, {false, false}},
      {"folder", folder.Get(), false, kCommandEditPreset, {true, true}},
      {"drive", drive.Get(), true, kCommandEditRemovablePreset, {true, false}},
      {"smart", smart.Get(), false, kCommandEditPreset, {false, true}},
      {"favourites", store->favorites.Get(), false, kCommandEditPreset, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PresetMenu> menu = PresetTreeMenu(c.preset, true);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->toPanel, c.toPanel);
    ASSERT_EQ(menu->entries.size(), 5U);
    // Entries are checked by position: index 2 is edit, 3 is delete, and 4 follows the second
    // argument of PresetTreeMenu. Adding or moving a menu entry means changing these indices as
    // well.
    EXPECT_EQ(menu->entries[2].command, c.editCommand);
    EXPECT_EQ(menu->entries[2].enabled, c.enabled.edit);
    EXPECT_EQ(menu->entries[3].enabled, c.enabled.del);
    EXPECT_TRUE(menu->entries[4].enabled);
  }
  // Has to come before the folder is disabled, since a disabled preset gets no menu at all and
  // there would be nothing to dereference.
  EXPECT_FALSE(PresetTreeMenu(folder.Get(), false)->entries[4].enabled);
  folder->SetEnabled(0);
  EXPECT_FALSE(PresetTreeMenu(folder.Get(), true));
  EXPECT_FALSE(PresetTreeMenu(nullptr, true));
  EXPECT_TRUE(PluginTreeMenu(smart.Get())->entries[0].enabled);
  EXPECT_FALSE(PluginTreeMenu(store->favorites.Get())->entries[0].enabled);
}

TEST(CatalogTreeBuilderTest, EntriesCarryTheStoresPicturesAndTheNameMatches) {
  const ComPtr<FakeStore> network = FakeStore::Create(CLSID_YolNetworkCatalogInfoManager, L"Network library");
  network->AddFolder(L"Shared");
  network->AddSmart(L"Smart shared", network->folders[0].Get());
  CatalogTreeBuilder builder(nullptr);
  // Texts and images pair up by index. A closed store keeps its folders and smart presets, but its
  // root changes from image 2 to 3 and the favourites entry with image 10 disappears.
  const struct {
    const char* name;
    bool open;
    std::vector<std::wstring> texts;
    std::vector<INT> images;
  } cases[] = {
      {"open", true, {L"Network library", L"Shared", L"Favorites", L"Smart shared"}, {2, 4, 10, 8}},
      {"closed: dimmed root, no favourites", false, {L"Network library", L"Shared", L"Smart shared"}, {3, 4, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    network->open = c.open;
    // One builder serves both cases, so it is reset before it fills the next, empty tree.
    builder.Reset();
    std::vector<CatalogTreeEntry> tree;
    builder.AddStore(tree, network.Get(), L"SHARED", nullptr);
    std::vector<std::wstring> texts;
    std::vector<INT> images;
    for (const CatalogTreeEntry& entry : tree) {
      texts.push_back(entry.text);
      images.push_back(entry.image);
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(images, c.images);
    ASSERT_GE(tree.size(), 2U);
    // A parent is given as an index into the same list, so 0 means the store's root, which is
    // added first.
    EXPECT_EQ(tree[1].parent, 0);
    EXPECT_TRUE(tree[0].expand);
    EXPECT_TRUE(tree[1].selectByName) << "names match without regard to case";
    EXPECT_FALSE(tree[0].selectByName);
  }
}

// The fixture keeps one RemovableDrivePresets for the whole test, so calling Entry() twice stands
// for two rebuilds of the tree in one session. The store, bindings and questions are members,
// which lets a test look at what each call left behind.
class RemovableDrivePresetsTest : public ::testing::Test {
 protected:
  RemovableDrivePresetsTest() {
    // The mounted stick: mount point, device node, volume id, device name and port. Name, port and
    // mount point make up label_, while the volume id is what a preset gets bound to.
    volumes_.AddStick("/media/user/STICK", "/dev/sdb", "1111-AAAA", "SanDisk Cruzer", "1-2");
  }

  std::optional<RemovableDriveEntry> Entry(const std::wstring& drive = L"/media/user/STICK") {
    return presets_.EntryFor(drive, volumes_, store_.Get(), importers_);
  }
  // A drive preset the store already has, bound to a volume (none when
  // empty), with an importer and a password.
  ComPtr<IYolCatalogInfo> KnownStick(const std::wstring& name, const std::wstring& boundUuid) {
    // The name and the folder are those the stick itself would get, so EntryFor can match this
    // preset. The importer is what adds " - Movie files" to the entry's text.
    ComPtr<IYolCatalogInfo> preset =
        MakePreset(name, kCatalogTypeRemovable, store_.Get(), L"/media/user/STICK/", &kMovieImporter);
    store_->others.push_back(preset);
    // An empty id leaves the preset unbound, which differs from a preset bound to some other
    // volume: nothing then contradicts the stick.
    if (!boundUuid.empty()) {
      EXPECT_EQ(bindings_.Bind(*preset->GetCatalogGuid(), boundUuid), S_OK);
    }
    return preset;
  }

  const std::wstring label_ = L"SanDisk Cruzer [1-2] (/media/user/STICK)";
  ComPtr<FakeStore> store_ = FakeStore::Create(CLSID_YolLocalCatalogInfoManager, L"Library");
  ImporterList importers_{FakeImporter::Create(L"MovieImporter", L"Movie files", kMovieImporter)};
  FakeVolumes volumes_;
  MemoryVolumeBindings bindings_;
  std::vector<std::wstring> questions_;
  bool answer_ = false;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  // Has to stay the last member: its initializer reads log_, and it works on bindings_ and,
  // through the lambda, on questions_ and answer_. Members are built in the order of declaration
  // and destroyed in reverse.
  RemovableDrivePresets presets_{bindings_,
                                 [this](const std::wstring& name) {
                                   questions_.push_back(name);
                                   return answer_;
                                 },
                                 [] { return kNow; }, log_.Get()};
};

TEST_F(RemovableDrivePresetsTest, LabelNamesDeviceSerialAndDrive) {
  // The bracketed part is the last name in the device path, found in spite of the trailing slash:
  // "/sys/devices/usb1/1-2/" gives "1-2". Without a path the brackets go too.
  EXPECT_EQ(RemovableDriveLabel(L"Stick", L"/sys/devices/usb1/1-2/", L"/media/s"), L"Stick [1-2] (/media/s)");
  EXPECT_EQ(RemovableDriveLabel(L"Stick", L"", L"/media/s"), L"Stick (/media/s)");
}

TEST_F(RemovableDrivePresetsTest, FirstSightMakesAStoredDrivePresetBoundToTheVolume) {
  const std::optional<RemovableDriveEntry> entry = Entry();
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->preset);
  EXPECT_EQ(entry->text, label_);
  EXPECT_EQ(entry->preset->GetCatalogType(), kCatalogTypeRemovable);
  EXPECT_EQ(store_->added, std::vector<std::wstring>{label_});
  ComPtr<IYolWatchFolderSetting> folder;
  ASSERT_EQ(entry->preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
  // The stored folder is the mount point with a slash added, and subfolders are searched from the
  // start. No importer is set yet, which is why the entry's text is the bare label.
  EXPECT_STREQ(folder->GetFolderPath(), L"/media/user/STICK/");
  EXPECT_EQ(folder->GetSearchSubFolder(), 1);
  EXPECT_EQ(bindings_.BoundVolume(*entry->preset->GetCatalogGuid()), L"1111-AAAA");
}

// Four refusals: a mounted optical disc, a drive with no mounted volume, an empty drive name and a
// failing volume query. None of them may leave a new preset in the store.
TEST_F(RemovableDrivePresetsTest, DrivesThatAreNoUsbStorageAreLeftOutAndLogged) {
  MountedVolume internal;
  internal.mountPoint = "/media/user/DISC";
  internal.deviceNode = "/dev/sr0";
  internal.diskNode = "/dev/sr0";
  internal.optical = true;
  volumes_.volumes.push_back(internal);
  EXPECT_FALSE(Entry(L"/media/user/DISC"));
  EXPECT_FALSE(Entry(L"/media/user/GONE"));
  EXPECT_FALSE(Entry(L""));
  // The error stays set for later calls, so this case comes last. Entry() now asks for the stick
  // that other tests accept, which shows that the refusal comes from the error, and the code 13
  // ends up in the warning.
  volumes_.error = 13;
  EXPECT_FALSE(Entry());
  EXPECT_TRUE(store_->added.empty());
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Debug, L"Drive</media/user/DISC> is not USB device."), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"DeviceCheck</media/user/STICK> 13"), 1);
}

TEST_F(RemovableDrivePresetsTest, FolderPresetOfTheSameNameIsNotTakenForTheDrive) {
  const ComPtr<IYolCatalogInfo> folderPreset = store_->AddFolder(label_, L"/srv/share");
  const std::optional<RemovableDriveEntry> entry = Entry();
  ASSERT_TRUE(entry && entry->preset);
  EXPECT_NE(entry->preset.Get(), folderPreset.Get());
  // The label is taken by a preset of another kind, so the drive's new preset gets the first free
  // number after it, " (2)".
  EXPECT_EQ(entry->text, label_ + L" (2)");
  EXPECT_EQ(store_->added, std::vector<std::wstring>{label_ + L" (2)"});
  // The next time the drive comes, it finds its own preset again.
  const std::optional<RemovableDriveEntry> again = Entry();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->preset.Get(), entry->preset.Get());
  EXPECT_EQ(store_->added.size(), 1U);
}

TEST_F(RemovableDrivePresetsTest, KnownDriveOnItsOwnVolumeShowsItsImporter) {
  const ComPtr<IYolCatalogInfo> known = KnownStick(label_, L"1111-AAAA");
  const std::optional<RemovableDriveEntry> entry = Entry();
  ASSERT_TRUE(entry);
  // The bound volume and the mounted one are both 1111-AAAA, so the existing preset is handed out
  // without a question.
  EXPECT_EQ(entry->preset.Get(), known.Get());
  EXPECT_EQ(entry->text, label_ + L" - Movie files");
  EXPECT_TRUE(questions_.empty());
}

TEST_F(RemovableDrivePresetsTest, StickClaimingAKnownIdentityOnAnotherVolumeIsAskedAbout) {
  const ComPtr<IYolCatalogInfo> known = KnownStick(label_, L"2222-BBBB");
  answer_ = false;
  const std::optional<RemovableDriveEntry> refused = Entry();
  ASSERT_TRUE(refused && refused->preset);
  EXPECT_EQ(questions_, std::vector<std::wstring>{label_});
  EXPECT_NE(refused->preset.Get(), known.Get()) << "the impostor must not get the preset's importer and password";
  EXPECT_EQ(refused->text, label_ + L" (2)");
  // A refusal must not touch the old binding, or the rightful stick would be asked about when it
  // comes back.
  EXPECT_EQ(bindings_.BoundVolume(*known->GetCatalogGuid()), L"2222-BBBB");
  // Asked once per session: the next rebuild takes the impostor's own preset.
  const std::optional<RemovableDriveEntry> later = Entry();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->preset.Get(), refused->preset.Get());
  EXPECT_EQ(questions_.size(), 1U);
}

TEST_F(RemovableDrivePresetsTest, AcceptedNewVolumeIsBoundToThePreset) {
  const ComPtr<IYolCatalogInfo> known = KnownStick(label_, L"2222-BBBB");
  answer_ = true;
  const std::optional<RemovableDriveEntry> entry = Entry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->preset.Get(), known.Get());
  // Accepting replaces 2222-BBBB with the volume now mounted. The next Entry() compares equal ids,
  // so no second question follows.
  EXPECT_EQ(bindings_.BoundVolume(*known->GetCatalogGuid()), L"1111-AAAA");
  Entry();
  EXPECT_EQ(questions_.size(), 1U);
}

// The drive keeps its preset, but the log tells that the preset now answers
// to any stick of its name.
TEST_F(RemovableDrivePresetsTest, ABindingThatIsNotStoredIsLoggedAndTheDriveStillGetsItsPreset) {
  struct Case {
    const char* what;
    const wchar_t* boundBefore;  // null: no preset before; empty: an unbound one
    bool answer;
  };
  // These are the three ways to reach a bind: a new preset, one without a binding, and one whose
  // binding the user agrees to replace. The first two raise no question, so their answer does not
  // matter.
  const Case cases[] = {
      {"a drive seen for the first time", nullptr, false},
      {"a drive taking an unbound preset", L"", false},
      {"a drive whose new volume the user accepted", L"2222-BBBB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share the fixture's store and bindings. Without clearing them, the preset left by
    // one case would be found by the next, and "seen for the first time" would no longer hold.
    store_->others.clear();
    store_->added.clear();
    bindings_.bound.clear();
    bindings_.bindResult = S_OK;
    log_ = RecordingLogWriter::Create();
    // A local object is needed because the fixture's own was built with the earlier log and
    // answers from answer_. This one writes to the new log and takes its answer from the case.
    RemovableDrivePresets presets{bindings_, [&](const std::wstring&) { return c.answer; }, [] { return kNow; },
                                  log_.Get()};
    const ComPtr<IYolCatalogInfo> known = c.boundBefore ? KnownStick(label_, c.boundBefore) : nullptr;
    // Set only after KnownStick, whose own Bind must still succeed to give the preset its old
    // volume.
    bindings_.bindResult = E_ACCESSDENIED;
    const std::optional<RemovableDriveEntry> entry =
        presets.EntryFor(L"/media/user/STICK", volumes_, store_.Get(), importers_);
    ASSERT_TRUE(entry && entry->preset);
    if (known) {
      EXPECT_EQ(entry->preset.Get(), known.Get());
    }
    // After the failed bind the preset is either unbound or still bound to 2222-BBBB. Both differ
    // from the mounted volume.
    EXPECT_NE(bindings_.BoundVolume(*entry->preset->GetCatalogGuid()), L"1111-AAAA");
    EXPECT_EQ(
        log_->Count(RecordingLogWriter::Level::Error, L"removable drive preset not bound to its volume : " + label_),
        1);
  }
}

// Each line makes its own RegistryVolumeBindings and drops it, so the volume read at the end must
// come from what Bind stored under the folder named by the variable, not from the object that
// wrote it.
TEST_F(RemovableDrivePresetsTest, RegistryBindingsSurviveTheirObject) {
  TemporaryFolder registry;
  ScopedVariable folder("VYRA_REGISTRY_FOLDER", registry.Path().string());
  const GUID preset = platform::MakeGuid("0D0D0D0D-0000-4000-8000-000000000001");
  EXPECT_FALSE(RegistryVolumeBindings().BoundVolume(preset));
  EXPECT_EQ(RegistryVolumeBindings().Bind(preset, L"1111-AAAA"), S_OK);
  EXPECT_EQ(RegistryVolumeBindings().BoundVolume(preset), L"1111-AAAA");
}

TEST_F(RemovableDrivePresetsTest, ARegistryBindingThatCannotBeWrittenIsAFailure) {
  TemporaryFolder place;
  const std::filesystem::path notAFolder = place.Path() / "registry";
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // variable points to it. A path that is a plain file cannot hold the registry's contents, and
  // Bind has to report that.
  std::ofstream(notAFolder) << "a file where the store's folder should be";
  ScopedVariable folder("VYRA_REGISTRY_FOLDER", notAFolder.string());
  const GUID preset = platform::MakeGuid("0D0D0D0D-0000-4000-8000-000000000001");
  EXPECT_TRUE(FAILED(RegistryVolumeBindings().Bind(preset, L"1111-AAAA")));
  // After the failed write nothing may look bound, not even to a fresh object.
  EXPECT_FALSE(RegistryVolumeBindings().BoundVolume(preset));
}

}  // namespace
