// The slot of every method of the search-folder setting, the preset, its
// condition list and the byte buffer. Importer plug-ins and the other parts
// of the browser call these slots by number, so a method that moves breaks
// them even though every caller still compiles.

#include <gtest/gtest.h>

#include <vector>

#include "YolCatalogInfo.h"
#include "support/InterfaceLayout.h"

namespace {

// Takes the name and the member pointer from the same word, so the text in a list cannot drift
// away from the method it stands for.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

// The order of each list is the expected order of the slots, counted from 0. The three IUnknown
// methods take 0 to 2, so SetCatalogName of the search-folder setting sits in slot 3 and
// GetAnalysisPluginName, the last one, in slot 22. A method put in between would shift all those
// after it.
TEST(StoreInterfaceLayout, EveryMethodSitsInItsSlot) {
  using W = IYolWatchFolderSetting;
  using C = IYolCatalogInfo;
  using L = IYolCatalogInfoCondition;
  // The lists of IYolCatalogInfo2 and IYolCatalogInfo3 go straight from Release to their own
  // methods. Neither repeats the methods of IYolCatalogInfo, so GetCreateDate and SetExtraValue
  // each sit in slot 3 of their own interface.
  const std::vector<InterfaceSlots> interfaces = {
      {"IYolWatchFolderSetting",
       {SLOT(W, QueryInterface),
        SLOT(W, AddRef),
        SLOT(W, Release),
        SLOT(W, SetCatalogName),
        SLOT(W, GetCatalogName),
        SLOT(W, SetCatalogGuid),
        SLOT(W, GetCatalogGuid),
        SLOT(W, SetCatalogInfoManager),
        SLOT(W, GetCatalogInfoManager),
        SLOT(W, SetImporterName),
        SLOT(W, GetImporterName),
        SLOT(W, SetImporterGuid),
        SLOT(W, GetImporterGuid),
        SLOT(W, SetFolderPath),
        SLOT(W, GetFolderPath),
        SLOT(W, SetUserNamePassword),
        SLOT(W, GetUserNamePassword),
        SLOT(W, SetSearchSubFolder),
        SLOT(W, GetSearchSubFolder),
        SLOT(W, SetUserEncryptionPassword),
        SLOT(W, GetUserEncryptionPassword),
        SLOT(W, SetAnalysisPluginName),
        SLOT(W, GetAnalysisPluginName)}},
      {"IYolCatalogInfo",
       {SLOT(C, QueryInterface), SLOT(C, AddRef), SLOT(C, Release), SLOT(C, SetEnabled), SLOT(C, GetEnabled),
        SLOT(C, SetParseDone), SLOT(C, GetParseDone), SLOT(C, GetCatalogInfoManager), SLOT(C, SetCatalogType),
        SLOT(C, GetCatalogType), SLOT(C, SetCatalogName), SLOT(C, GetCatalogName), SLOT(C, SetCatalogGuid),
        SLOT(C, GetCatalogGuid), SLOT(C, SetWatchFolderSetting), SLOT(C, GetWatchFolderSetting),
        SLOT(C, CreateSmartCatalogInfo)}},
      {"IYolCatalogInfo2",
       {SLOT(IYolCatalogInfo2, QueryInterface), SLOT(IYolCatalogInfo2, AddRef), SLOT(IYolCatalogInfo2, Release),
        SLOT(IYolCatalogInfo2, GetCreateDate), SLOT(IYolCatalogInfo2, GetReservedValue)}},
      {"IYolCatalogInfo3",
       {SLOT(IYolCatalogInfo3, QueryInterface), SLOT(IYolCatalogInfo3, AddRef), SLOT(IYolCatalogInfo3, Release),
        SLOT(IYolCatalogInfo3, SetExtraValue), SLOT(IYolCatalogInfo3, GetExtraValue)}},
      {"IYolCatalogInfoCondition",
       {SLOT(L, QueryInterface), SLOT(L, AddRef), SLOT(L, Release), SLOT(L, GetConditionCount), SLOT(L, GetCondition),
        SLOT(L, ClearCondition), SLOT(L, AddCondition)}},
      {"IByteBuffer",
       {SLOT(IByteBuffer, QueryInterface), SLOT(IByteBuffer, AddRef), SLOT(IByteBuffer, Release),
        SLOT(IByteBuffer, GetData), SLOT(IByteBuffer, GetLength), SLOT(IByteBuffer, GetCapacity),
        SLOT(IByteBuffer, SetOffset), SLOT(IByteBuffer, GetOffset), SLOT(IByteBuffer, SetSize),
        SLOT(IByteBuffer, Allocate), SLOT(IByteBuffer, Free)}},
  };
  ExpectSlotsInOrder(interfaces);
}

// COM callers ask for an interface by its id through QueryInterface, and a plug-in carries the id
// it was built with. If an id changed here, such a plug-in would be told that the interface is not
// there, although nothing failed to compile. The ids are written out a second time so that an
// accidental edit of either copy shows.
TEST(StoreInterfaceLayout, InterfaceIdsAndTheConditionRecord) {
  EXPECT_EQ(IID_IYolWatchFolderSetting, platform::MakeGuid("A389B627-3478-4EF4-8358-893F2BB98132"));
  EXPECT_EQ(IID_IYolCatalogInfo, platform::MakeGuid("8F2FF2B2-3D7F-466E-B38D-1AF5FA8CC5E2"));
  EXPECT_EQ(IID_IYolCatalogInfo2, platform::MakeGuid("534B2CA6-61AC-4404-9DA0-D99F43C473D3"));
  EXPECT_EQ(IID_IYolCatalogInfo3, platform::MakeGuid("9056F103-A2B0-4C2B-8744-E65AC84CEF9F"));
  EXPECT_EQ(IID_IYolCatalogInfoCondition, platform::MakeGuid("091DF133-C5CD-46D1-A8DC-63245A1D7B94"));
  EXPECT_EQ(IID_IYolCatalogInfoManager, platform::MakeGuid("495FE9E2-E2FE-4AB0-BE06-803A39830F8A"));
  EXPECT_EQ(IID_IByteBuffer, platform::MakeGuid("68E50799-1BF1-42EC-9211-A034884169DE"));
  using Condition = IYolCatalogInfoCondition::FINDER_CONDITION_INFO;
  // A GUID takes 16 bytes, so the data follows it with no gap. A field added before or between the
  // two would make callers built earlier read the wrong bytes.
  EXPECT_EQ(offsetof(Condition, conditionGuid), 0u);
  EXPECT_EQ(offsetof(Condition, conditionData), 16u);
  // The top bit is set, so the value is negative when held as a signed 32-bit number: 0xC0000001
  // would read as -1073741823. The cast compares the bits as unsigned, whatever type the
  // enumeration uses.
  EXPECT_EQ(static_cast<DWORD>(kCatalogKindFavorites), 0xC0000001u);
}

}  // namespace
