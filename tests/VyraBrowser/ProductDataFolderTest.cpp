/*
 * Checks how the product's data folder follows from three environment variables and how AppendPath
 * joins two parts of a path. Each environment case sets or clears all three variables before it
 * calls LocateProductDataFolder, so the values of the machine running the tests play no part.
 */
#include <gtest/gtest.h>

#include "VyraBrowser/ProductDataFolder.h"
#include "support/ScopedEnvironment.h"

namespace {

// An empty optional stands for an unset variable, which is a different case from one set to empty
// text.
struct FolderCase {
  const char* name;
  std::optional<std::string> dataFolder;  // VYRA_DATA_FOLDER
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  HRESULT result;
  std::wstring folder;
};

class ProductDataFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(ProductDataFolderTest, FollowsTheOverrideThenXdgThenHome) {
  const FolderCase& c = GetParam();
  ScopedEnvironment environment;
  environment.Set("VYRA_DATA_FOLDER", c.dataFolder);
  environment.Set("XDG_DATA_HOME", c.xdgDataHome);
  environment.Set("HOME", c.home);

  // The marker shows whether a failed call wrote to its output: the case without any folder
  // expects it back.
  std::wstring folder = L"untouched";
  EXPECT_EQ(LocateProductDataFolder(folder), c.result);
  EXPECT_EQ(folder, c.folder);
}

// The override already stands for the Zarvo level, so /t/data gives /t/data/Vyra Browser, while
// XDG and home paths get Zarvo in between. The slash that ends /x/share/ is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Environments, ProductDataFolderTest,
    testing::Values(FolderCase{"OverrideStandsForTheMakerFolder", "/t/data", "/x", "/h", S_OK, L"/t/data/Vyra Browser"},
                    FolderCase{"XdgDataHome", std::nullopt, "/x/share/", "/h", S_OK, L"/x/share/Zarvo/Vyra Browser"},
                    FolderCase{"HomeWhenXdgIsUnset", std::nullopt, std::nullopt, "/home/u", S_OK,
                               L"/home/u/.local/share/Zarvo/Vyra Browser"},
                    FolderCase{"RelativeValuesAreIgnored", "data", "share", "/home/u", S_OK,
                               L"/home/u/.local/share/Zarvo/Vyra Browser"},
                    FolderCase{"EmptyValuesAreIgnored", "", "", "/home/u", S_OK,
                               L"/home/u/.local/share/Zarvo/Vyra Browser"},
                    FolderCase{"NoFolderAtAll", std::nullopt, std::nullopt, std::nullopt,
                               HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), L"untouched"}),
    [](const testing::TestParamInfo<FolderCase>& folderCase) { return folderCase.param.name; });

TEST(AppendPath, PutsOneSeparatorBetweenPartsAndNoneAtTheEnd) {
  struct Case {
    std::wstring folder, name, joined;
  };
  // An empty part adds no separator, so an empty folder leaves the name relative. The root keeps
  // its single slash.
  const Case cases[] = {
      {L"/a", L"b", L"/a/b"},     {L"/a/", L"b", L"/a/b"},
      {L"/a//", L"/b/", L"/a/b"}, {L"", L"Catalog", L"Catalog"},
      {L"/", L"b", L"/b"},        {L"/a", L"", L"/a"},
      {L"/a", L"b/c", L"/a/b/c"}, {L"/a b", L"c d.xml", L"/a b/c d.xml"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AppendPath(c.folder, c.name), c.joined) << "folder \"" << c.folder << "\" name \"" << c.name << "\"";
}

}  // namespace
