// The user-defined buttons' definitions: what a ".cbx" file gives each
// button, which elements count, and the definition object's two faces.

#include <gtest/gtest.h>

#include <string>

#include "SettingsFiles.h"
#include "YolFileBrowser/panels/CCustomButton.h"
#include "YolFileBrowser/panels/CCustomButtonParser.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace {

// Each test writes its definitions to one file in a temporary folder and has a real parser read it
// back, so file access is tested along with the XML. folder_ must stay declared before parser_,
// whose initializer reads its path.
class CustomButtonParserTest : public testing::Test {
 protected:
  // Parses text as the file "buttons.cbx" of the program folder.
  HRESULT Parse(const std::string& text, CustomButtonList& list) {
    // The name is the same on every call, so each Parse replaces the text of the one before; the
    // results live on only in the caller's list.
    const std::filesystem::path file = folder_.File("buttons.cbx");
    WriteWholeFile(file, text);
    return parser_.ParseFile(platform::Utf8ToWide(file.string()).c_str(), list);
  }

  // Getters hand out null for an empty text, and building a std::wstring from null is undefined,
  // so null becomes a visible word that also reads well in a failure message.
  static std::wstring Text(LPCWSTR text) { return text ? text : L"<null>"; }
  std::wstring InFolder(const std::string& name) const {
    return platform::Utf8ToWide((folder_.Path() / name).string());
  }

  TemporaryFolder folder_;
  CCustomButtonParser parser_{folder_.Path(), nullptr};
};

}  // namespace

TEST_F(CustomButtonParserTest, EachButtonElementGivesOneDefinitionInDocumentOrder) {
  CustomButtonList list;
  // The note element between the buttons is there to be skipped: four child elements must give
  // three definitions.
  ASSERT_EQ(Parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<customButton>
  <button>
    <layout>Upper</layout>
    <normalImage>up.bmp</normalImage>
    <selectImage>pictures/up-pushed.bmp</selectImage>
    <overImage>/opt/art/up-over.bmp</overImage>
    <disableImage>up-off.bmp</disableImage>
    <title>Report</title>
    <comment>Writes the report</comment>
    <targetPath>/usr/bin/report</targetPath>
    <targetOption>--fast "a b"</targetOption>
  </button>
  <note>ignored</note>
  <button>
    <layout>Lower</layout>
    <title>Übersicht</title>
  </button>
  <button><topOffset>120</topOffset></button>
</customButton>)",
                  list),
            S_OK);
  // Must be an ASSERT, as the lines below index the list up to 2.
  ASSERT_EQ(list.size(), 3u);

  ICustomButtonInfo& first = *list[0];
  EXPECT_EQ(first.GetLayout(), kCustomButtonUpper);
  EXPECT_EQ(first.GetTopOffset(), 0);
  EXPECT_EQ(Text(first.GetNormalImage()), InFolder("up.bmp")) << "a file name is taken in the program folder";
  EXPECT_EQ(Text(first.GetSelectImage()), InFolder("pictures/up-pushed.bmp")) << "so is a sub-folder path";
  EXPECT_EQ(Text(first.GetOverImage()), L"/opt/art/up-over.bmp") << "an absolute path stays";
  EXPECT_EQ(Text(first.GetDisableImage()), InFolder("up-off.bmp"));
  EXPECT_EQ(Text(first.GetTitle()), L"Report");
  EXPECT_EQ(Text(first.GetComment()), L"Writes the report");
  EXPECT_EQ(Text(first.GetTargetPath()), L"/usr/bin/report");
  EXPECT_EQ(Text(first.GetTargetOption()), L"--fast \"a b\"");

  ICustomButtonInfo& second = *list[1];
  EXPECT_EQ(second.GetLayout(), kCustomButtonLower);
  EXPECT_EQ(Text(second.GetTitle()), L"\u00dcbersicht") << "UTF-8 text becomes wide text";
  // Compared as raw pointers, since the Text helper would hide the difference between null and a
  // text that reads "<null>".
  for (LPCWSTR missing :
       {second.GetNormalImage(), second.GetComment(), second.GetTargetPath(), second.GetTargetOption()})
    EXPECT_EQ(missing, nullptr) << "a missing element leaves an empty text, handed out as null";

  EXPECT_EQ(list[2]->GetLayout(), kCustomButtonAtOffset);
  EXPECT_EQ(list[2]->GetTopOffset(), 120);
}

TEST_F(CustomButtonParserTest, LayoutWordsCountInAnyLetterCaseAndAnythingElsePlacesAtTheOffset) {
  // The word must match as a whole and is not trimmed: " Upper" fails on its leading blank and
  // "Upperside" on its tail. Unknown, empty and missing layouts all end up at the offset, without
  // an error.
  const struct {
    const char* element;
    int layout;
  } cases[] = {
      {"<layout>upper</layout>", kCustomButtonUpper},        {"<layout>LOWER</layout>", kCustomButtonLower},
      {"<layout>uPPer</layout>", kCustomButtonUpper},        {"<layout>Middle</layout>", kCustomButtonAtOffset},
      {"<layout></layout>", kCustomButtonAtOffset},          {"<layout> Upper</layout>", kCustomButtonAtOffset},
      {"<layout>Upperside</layout>", kCustomButtonAtOffset}, {"", kCustomButtonAtOffset},
  };
  for (const auto& c : cases) {
    CustomButtonList list;
    ASSERT_EQ(Parse(std::string("<customButton><button>") + c.element + "</button></customButton>", list), S_OK);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetLayout(), c.layout) << c.element;
  }
}

TEST_F(CustomButtonParserTest, TopOffsetReadsLeadingDigitsAndElseLeavesZero) {
  // Reading stops at the first character that is no digit, so "33px" gives 33, and a leading blank
  // or sign is accepted. A number too large for an int gives 0 and is not clamped, while both int
  // limits still pass. The lowest one is written as a subtraction because 2147483648 does not fit
  // an int.
  const struct {
    const char* text;
    int offset;
  } cases[] = {{"40", 40},
               {" 7", 7},
               {"-12", -12},
               {"+5", 5},
               {"33px", 33},
               {"abc", 0},
               {"", 0},
               {"-", 0},
               {"99999999999", 0},
               {"2147483647", 2147483647},
               {"-2147483648", -2147483647 - 1}};
  for (const auto& c : cases) {
    CustomButtonList list;
    ASSERT_EQ(
        Parse(std::string("<customButton><button><topOffset>") + c.text + "</topOffset></button></customButton>", list),
        S_OK);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetTopOffset(), c.offset) << '"' << c.text << '"';
  }
}

TEST_F(CustomButtonParserTest, OnlyTheFirstElementOfEachNameAndTheFirstButtonListCount) {
  CustomButtonList list;
  // The two layouts are given in the order Lower, Upper so that a parser keeping the last one
  // would be caught, just as with the titles.
  ASSERT_EQ(Parse(R"(<customButton>
  <button><title>first</title><title>second</title><layout>Lower</layout><layout>Upper</layout></button>
</customButton>)",
                  list),
            S_OK);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Text(list[0]->GetTitle()), L"first");
  EXPECT_EQ(list[0]->GetLayout(), kCustomButtonLower);

  CustomButtonList firstList;
  // The second list holds two buttons, so the size tells the outcomes apart: 1 for the first list
  // alone, 2 for the second alone, 3 for both.
  ASSERT_EQ(Parse("<customButton><button/></customButton><customButton><button/><button/></customButton>", firstList),
            S_OK);
  EXPECT_EQ(firstList.size(), 1u) << "a further customButton element is ignored";
}

TEST_F(CustomButtonParserTest, FilesWithoutButtonsFailAndLeaveTheListAlone) {
  CustomButtonList list;
  // Puts one entry in the list beforehand, so the failing parses below can show that they neither
  // clear it nor add to it.
  ASSERT_EQ(Parse("<customButton><button><title>kept</title></button></customButton>", list), S_OK);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"other root", "<buttons><button/></buttons>"},
               {"not well-formed", "<customButton><button></customButton>"},
               {"empty file", ""}};
  for (const auto& c : cases) {
    // Only failure is required here, not a particular code; the null path below is the one case
    // pinned to E_FAIL.
    EXPECT_TRUE(FAILED(Parse(c.text, list))) << c.name;
    EXPECT_EQ(list.size(), 1u) << c.name;
  }
  EXPECT_EQ(parser_.ParseFile(nullptr, list), E_FAIL);
  EXPECT_TRUE(FAILED(parser_.ParseFile(InFolder("missing.cbx").c_str(), list)));
  EXPECT_EQ(list.size(), 1u);

  // Success with nothing to add also keeps the earlier entry, so ParseFile does not empty the list
  // it is given. A caller wanting a fresh result must pass an empty list.
  ASSERT_EQ(Parse("<customButton/>", list), S_OK) << "a list without buttons is no error";
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(CustomButtonParserTest, ManyButtonsAreReadUpToTheCap) {
  std::string text = "<customButton>";
  // Five more than the cap, so that reading has to stop early, and it still counts as success.
  const int over = CCustomButtonParser::kMaxButtonsPerFile + 5;
  for (int n = 0; n < over; ++n) text += "<button><title>" + std::to_string(n) + "</title></button>";
  text += "</customButton>";
  CustomButtonList list;
  ASSERT_EQ(Parse(text, list), S_OK);
  ASSERT_EQ(list.size(), static_cast<size_t>(CCustomButtonParser::kMaxButtonsPerFile));
  // Titles count from 0, so the last one kept is the cap minus one. This proves that the first
  // buttons survive and the surplus at the end is dropped.
  EXPECT_EQ(Text(list.back()->GetTitle()), std::to_wstring(CCustomButtonParser::kMaxButtonsPerFile - 1));
}

TEST(CustomButtonObject, BothFacesAreOneCountedObject) {
  platform::ComPtr<ICustomButtonInfo> info;
  // The folder need not exist: it is only put in front of relative picture paths, as the check on
  // "art/go.bmp" shows.
  ASSERT_EQ(CreateCustomButton(info.ReleaseAndGetAddressOf(), "/opt/program"), S_OK);
  EXPECT_EQ(info->GetLayout(), kCustomButtonAtOffset);
  EXPECT_EQ(info->GetTopOffset(), 0);
  EXPECT_EQ(info->GetTitle(), nullptr);

  platform::ComPtr<ICustomButtonInfoSetter> setter;
  ASSERT_EQ(info.As(setter), S_OK);
  EXPECT_EQ(setter->SetTitle(L"Go"), S_OK);
  EXPECT_EQ(setter->SetNormalImage(L"art/go.bmp"), S_OK);
  EXPECT_EQ(std::wstring(info->GetTitle()), L"Go") << "the setter fills the same object";
  EXPECT_EQ(std::wstring(info->GetNormalImage()), L"/opt/program/art/go.bmp");
  // Setting an empty text clears the title, which then reads as null again, just like one that was
  // never set.
  EXPECT_EQ(setter->SetTitle(L""), S_OK);
  EXPECT_EQ(info->GetTitle(), nullptr);

  // Goes from the setter through IUnknown back to the info face. Getting the same pointer again
  // shows that both faces belong to one object and that either can reach the other.
  platform::ComPtr<IUnknown> unknown;
  ASSERT_EQ(setter.As(unknown), S_OK);
  platform::ComPtr<ICustomButtonInfo> again;
  ASSERT_EQ(unknown.As(again), S_OK);
  EXPECT_EQ(again.Get(), info.Get());
  EXPECT_EQ(CreateCustomButton(nullptr, "/opt/program"), E_POINTER);
}
