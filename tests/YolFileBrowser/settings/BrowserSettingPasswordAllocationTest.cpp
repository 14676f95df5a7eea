// The network share password of the browser settings when memory runs out
// as it is deciphered or enciphered: the call fails, and neither the caller
// nor the file gets the empty text in its place.

#include <memory>
#include <string>

#include "CipherTextSizes.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "support/RefusedAllocations.h"

namespace {

// Long enough that the size of its texts is requested for them alone.
constexpr std::size_t kPasswordLength = 100;

class BrowserSettingPasswordAllocationTest : public SettingsFixture {
 protected:
  void SetUp() override {
    auto setting = Make();
    ASSERT_EQ(setting->SetNetworkShareAccount(L"//server/share", L"user", password_.c_str()), S_OK);
  }

  std::unique_ptr<CBrowserSetting> Make() {
    auto setting = std::make_unique<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    EXPECT_EQ(setting->Load(), 0);
    return setting;
  }

  // The account's keys as the file holds them.
  std::string StoredAccount() const {
    const std::filesystem::path file = data_.File("BrowserSettings.xml");
    return Stored(file, "fernhill", "networkShare/networkSettingFolder") + "|" +
           Stored(file, "fernhill", "networkShare/networkFolderUserName") + "|" +
           Stored(file, "fernhill", "networkShare/networkFolderPassword");
  }

  const std::wstring password_ = std::wstring(kPasswordLength, L'p');
};

TEST_F(BrowserSettingPasswordAllocationTest, APasswordThatFindsNoMemoryAsItIsDecipheredFailsTheRead) {
  const std::string stored = StoredAccount();
  {
    auto setting = Make();
    std::wstring folder = L"folder before", user = L"user before", password = L"password before";
    {
      RefusedAllocationSize refused(DecipheredTextBytes(kPasswordLength));
      EXPECT_EQ(setting->GetNetworkShareAccount(folder, user, password), E_OUTOFMEMORY);
    }
    EXPECT_EQ(folder, L"folder before");
    EXPECT_EQ(user, L"user before");
    EXPECT_EQ(password, L"password before");

    ASSERT_EQ(setting->GetNetworkShareAccount(folder, user, password), S_OK);
    EXPECT_EQ(password, password_);
  }
  EXPECT_EQ(StoredAccount(), stored);
}

TEST_F(BrowserSettingPasswordAllocationTest, AnAccountWhosePasswordFindsNoMemoryIsNotWritten) {
  const std::string stored = StoredAccount();
  const std::wstring other(kPasswordLength, L'o');
  const struct {
    const char* name;
    // The password set; an empty one keeps a stored password that does not
    // decipher, so the stored one is deciphered first.
    std::wstring password;
    std::size_t refusedBytes;
  } cases[] = {
      {"a new password as it is enciphered", other, EncipheredTextBytes(kPasswordLength)},
      {"the stored password as it is checked", L"", DecipheredTextBytes(kPasswordLength)},
  };
  for (const auto& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    {
      auto setting = Make();
      RefusedAllocationSize refused(refusal.refusedBytes);
      EXPECT_EQ(setting->SetNetworkShareAccount(L"//other/share", L"other", refusal.password.c_str()), E_OUTOFMEMORY);
    }
    EXPECT_EQ(StoredAccount(), stored);
    std::wstring folder, user, password;
    ASSERT_EQ(Make()->GetNetworkShareAccount(folder, user, password), S_OK);
    EXPECT_EQ(password, password_);
  }
}

}  // namespace
