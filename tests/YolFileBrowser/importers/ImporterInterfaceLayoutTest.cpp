// The slot of every method of the importer contract. Plug-ins built apart
// from the browser call and implement these slots by number, so a method
// that moves breaks them even though every caller still compiles.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "YolImporter.h"
#include "YolImporterClipServices.h"
#include "YolImporterPropPage.h"
#include "support/InterfaceLayout.h"

namespace {

// Stringizes the method and takes its member pointer from the same token, so the name in the table
// can't drift from the method it stands for. Only the method's name is turned into text, which is
// why the short aliases for the interface do no harm.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

TEST(ImporterInterfaceLayout, EveryMethodSitsInItsSlot) {
  using I = IYolImporter;
  using P = IYolImporterPropPage;
  // A method's place in its list is the slot it must hold, counted from 0. Each list opens with
  // the three IUnknown methods in slots 0 to 2, so an interface's own methods start at 3:
  // GetImporterDesc is 3 and ClearFolders 13. The lists are written by hand, so a new method needs
  // its own entry here.
  const std::vector<InterfaceSlots> interfaces = {
      {"IYolImporter",
       {SLOT(I, QueryInterface), SLOT(I, AddRef), SLOT(I, Release), SLOT(I, GetImporterDesc), SLOT(I, ClearClips),
        SLOT(I, RegisterClips), SLOT(I, RemoveClip), SLOT(I, GetClipCount), SLOT(I, GetClip), SLOT(I, StartCheck),
        SLOT(I, StopCheck), SLOT(I, CommitCheck), SLOT(I, AddFolder), SLOT(I, ClearFolders)}},
      {"IYolImporter3",
       {SLOT(IYolImporter3, QueryInterface), SLOT(IYolImporter3, AddRef), SLOT(IYolImporter3, Release),
        SLOT(IYolImporter3, SetFileReaderType), SLOT(IYolImporter3, SetFileReaderUseIndexMode)}},
      {"IYolImporter4",
       {SLOT(IYolImporter4, QueryInterface), SLOT(IYolImporter4, AddRef), SLOT(IYolImporter4, Release),
        SLOT(IYolImporter4, SetFileReaderUseTimeBasedSeek)}},
      {"IYolEnumImporter",
       {SLOT(IYolEnumImporter, QueryInterface), SLOT(IYolEnumImporter, AddRef), SLOT(IYolEnumImporter, Release),
        SLOT(IYolEnumImporter, Next)}},
      {"IYolImporterClipCheckSumUpdater",
       {SLOT(IYolImporterClipCheckSumUpdater, QueryInterface), SLOT(IYolImporterClipCheckSumUpdater, AddRef),
        SLOT(IYolImporterClipCheckSumUpdater, Release), SLOT(IYolImporterClipCheckSumUpdater, UpdateCheckSum)}},
      {"IYolImporterPropPage",
       {SLOT(P, QueryInterface), SLOT(P, AddRef), SLOT(P, Release), SLOT(P, GetPageCount), SLOT(P, CreatePage),
        SLOT(P, DestroyPage), SLOT(P, GetIcon), SLOT(P, ReleaseIcon)}},
      {"IYolImporterClipRename",
       {SLOT(IYolImporterClipRename, QueryInterface), SLOT(IYolImporterClipRename, AddRef),
        SLOT(IYolImporterClipRename, Release), SLOT(IYolImporterClipRename, Rename)}},
  };
  ExpectSlotsInOrder(interfaces);
}

// The description record crosses the plug-in boundary by layout.
TEST(ImporterInterfaceLayout, TheDescriptionRecordKeepsItsFieldsInOrder) {
  EXPECT_EQ(offsetof(IMPORTER_DESC, name), 0u);
  // The id spans the 16 bytes from 8 up to reserved at 24.
  EXPECT_EQ(offsetof(IMPORTER_DESC, id), 8u);
  EXPECT_EQ(offsetof(IMPORTER_DESC, reserved), 24u);
  // Four bytes each for reserved and flags bring the next field to 32, already a multiple of 8, so
  // no padding is needed there.
  EXPECT_EQ(offsetof(IMPORTER_DESC, flags), 28u);
  EXPECT_EQ(offsetof(IMPORTER_DESC, localizedName), 32u);
  EXPECT_EQ(offsetof(IMPORTER_DESC, description), 40u);
}

}  // namespace
