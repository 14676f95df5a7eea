// The preset store's enciphered texts (a search folder's share password and
// encryption password, a smart preset's search conditions) when memory runs
// out as they are deciphered or enciphered: the call fails and the file
// keeps what it held, rather than a preset being read or stored with the
// empty text in the text's place.

#include <functional>
#include <string>
#include <vector>

#include "CatalogStoreFixture.h"
#include "CipherTextSizes.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::ComPtr;

// Of lengths of their own, so the sizes of their texts are requested for
// them alone.
constexpr std::size_t kSharePasswordLength = 100;
constexpr std::size_t kEncryptionPasswordLength = 120;
constexpr std::size_t kConditionBytes = 150;

class CatalogStoreTextAllocation : public CatalogStore {
 protected:
  void SetUp() override {
    store_ = Open();
    ASSERT_TRUE(store_);
    ASSERT_EQ(store_->AddCatalogInfo(Preset().Get()), S_OK);
    ASSERT_EQ(store_->AddCatalogInfo(Smart().Get()), S_OK);
    conditionLength_ = Deciphered(Sql("SELECT ConditionData FROM t_condition WHERE CatalogName = 'Recent';")).size();
    ASSERT_GT(conditionLength_, 0u);
  }

  // The user preset "Cases" with both passwords.
  ComPtr<IYolCatalogInfo> Preset() {
    ComPtr<IYolCatalogInfo> preset = UserPreset(store_.Get(), L"Cases", L"/srv/cases");
    ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetUserNamePassword(L"viewer", std::wstring(kSharePasswordLength, L'p').c_str()), S_OK);
    EXPECT_EQ(setting->SetUserEncryptionPassword(std::wstring(kEncryptionPasswordLength, L'k').c_str()), S_OK);
    return preset;
  }

  // The smart preset "Recent" of "Cases" with one condition.
  ComPtr<IYolCatalogInfo> Smart() { return SmartOf(Preset().Get(), L"Recent", std::vector<BYTE>(kConditionBytes, 7)); }

  std::string Rows() const {
    return Sql(
        "SELECT * FROM t_catalog ORDER BY rowid; SELECT * FROM t_folder ORDER BY rowid; "
        "SELECT * FROM t_condition ORDER BY rowid;");
  }

  ComPtr<IYolCatalogInfoManager> store_;
  std::size_t conditionLength_ = 0;
};

TEST_F(CatalogStoreTextAllocation, ATextThatFindsNoMemoryAsItIsDecipheredFailsTheRead) {
  const struct {
    const char* name;
    const wchar_t* preset;
    std::size_t refusedBytes;
  } cases[] = {
      {"the share password", L"Cases", DecipheredTextBytes(kSharePasswordLength)},
      {"the encryption password", L"Cases", DecipheredTextBytes(kEncryptionPasswordLength)},
      {"a search condition", L"Recent", DecipheredTextBytes(conditionLength_)},
  };
  const std::string rows = Rows();
  for (const auto& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    ComPtr<IYolCatalogInfo> read;
    {
      RefusedAllocationSize refused(refusal.refusedBytes);
      EXPECT_EQ(store_->GetCatalogInfo(refusal.preset, read.ReleaseAndGetAddressOf()), E_OUTOFMEMORY);
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(Rows(), rows);

    EXPECT_EQ(store_->GetCatalogInfo(refusal.preset, read.ReleaseAndGetAddressOf()), S_OK);
  }
}

TEST_F(CatalogStoreTextAllocation, ATextThatFindsNoMemoryAsItIsEncipheredFailsTheStore) {
  // Made before the heap refuses anything: reading a preset reads its
  // stored texts, of the sizes refused.
  const ComPtr<IYolCatalogInfo> another = Preset();
  ASSERT_EQ(another->SetCatalogName(L"Other cases"), S_OK);
  ComPtr<IYolCatalogInfo> renamed;
  ASSERT_EQ(store_->GetCatalogInfo(L"Cases", renamed.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(renamed->SetCatalogName(L"Renamed cases"), S_OK);
  const ComPtr<IYolCatalogInfo> anotherSmart = SmartOf(renamed.Get(), L"Older", std::vector<BYTE>(kConditionBytes, 9));
  const auto addAnother = [&] { return store_->AddCatalogInfo(another.Get()); };
  // Renamed first, so the folder row is written last.
  const auto renameAndUpdate = [&] { return store_->UpdateCatalogInfo(L"Cases", renamed.Get()); };
  const auto addAnotherSmart = [&] { return store_->AddCatalogInfo(anotherSmart.Get()); };
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    std::size_t refusedBytes;
  } cases[] = {
      {"the share password of a new preset", addAnother, EncipheredTextBytes(kSharePasswordLength)},
      {"the encryption password of a new preset", addAnother, EncipheredTextBytes(kEncryptionPasswordLength)},
      {"the share password of a renamed preset", renameAndUpdate, EncipheredTextBytes(kSharePasswordLength)},
      {"the encryption password of a renamed preset", renameAndUpdate, EncipheredTextBytes(kEncryptionPasswordLength)},
      {"the condition of a new smart preset", addAnotherSmart, EncipheredTextBytes(conditionLength_)},
  };
  const std::string rows = Rows();
  for (const auto& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    {
      RefusedAllocationSize refused(refusal.refusedBytes);
      EXPECT_EQ(refusal.call(), E_OUTOFMEMORY);
    }
    EXPECT_EQ(Rows(), rows);
  }
}

}  // namespace
