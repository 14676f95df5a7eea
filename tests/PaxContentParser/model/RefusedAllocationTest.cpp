// A refused allocation inside the server reaches the client as a result
// code, never as an exception, and leaves what it was changing as it was.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ContentModelDump.h"
#include "ContentParserTest.h"
#include "PaxContentParser/cipher/CPasswordCryptString.h"
#include "PaxContentParser/cipher/CPlainTextString.h"
#include "PaxContentParser/cipher/CTripleDESCryptString.h"
#include "platform/text/Utf.h"
#include "support/RefusedAllocations.h"
#include "support/TemporaryFolder.h"

namespace {

// Longer than any text of a filled document, so that storing it needs a
// new block.
const std::wstring kLongText(300, L'x');

// Far more than any one call here needs; bounds the sweeps below.
constexpr long kMostAllocations = 100000;

// Builds the call's result while the guard is alive and lifts the refusal on return, so the
// comparison and any failure message in the caller can allocate again. With the default of 0 the
// first allocation is refused; with 2, the third is.
template <typename Call>
auto WhileRefused(Call&& call, long allowed = 0) {
  RefuseAllocations refuse(allowed);
  return call();
}

// Reads in binary so that nothing is translated on the way. A file that cannot be opened gives an
// empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

class RefusedAllocation : public ContentParserTest {
 protected:
  // The fill comes after the base set-up because it writes into document_. It gives the tests
  // existing values, remarks and surgeons to change.
  void SetUp() override {
    ContentParserTest::SetUp();
    FillEverything(document_.Get(), 0);
  }
};

// Each change runs with 0, 1, 2, ... allocations allowed until it succeeds;
// every run that an allocation failed must leave the document as it was.
TEST_F(RefusedAllocation, ModelChangesGiveOutOfMemoryAndLeaveTheDocumentAsItWas) {
  ComPtr<IHdpContent> content;
  ASSERT_EQ(document_->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpChannel> channel;
  ASSERT_EQ(document_->GetChannel(0, channel.ReleaseAndGetAddressOf()), S_OK);
  // Both are further interfaces of the document's first channel, so a change made through them
  // shows up in the dump of the document.
  const auto channel3 = Query<IHdpChannel3>(channel);
  const auto remarks = Query<IHdpCommonRemark>(channel);
  // The sweep below changes the remark at index 1 and, a few lines on, the surgeon at index 0.
  // Without these entries the calls could fail for a reason other than memory.
  ASSERT_GT(remarks->GetRemarkCount(), 1);
  ComPtr<IHdpAdditionalInfo> info;
  ASSERT_EQ(document_->GetAdditionalInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpMedicalInfo> medical;
  ASSERT_EQ(info->GetMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_GT(medical->GetOperatingSurgeonCount(), 0);
  // Made once, before the sweep, so that the "object list" case counts just the allocations of
  // AddChannel and not those of making a channel.
  ComPtr<IHdpChannel> detached;
  ASSERT_EQ(document_->CreateChannel(detached.ReleaseAndGetAddressOf()), S_OK);
  const LPCWSTR text = kLongText.c_str();

  // The closures are stored before any refusal starts, so the allocations they may need are not
  // counted against the call under test.
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
  };
  const Case cases[] = {
      {"text value", [&] { return content->SetName(text); }},
      {"fixed text", [&] { return channel3->SetPassword(text); }},
      {"object list", [&] { return document_->AddChannel(detached.Get()); }},
      {"text list addition", [&] { return medical->AddOperatingSurgeon(text); }},
      {"text list change", [&] { return medical->SetOperatingSurgeon(0, text); }},
      {"remark addition", [&] { return remarks->AddRemark(9, text, text); }},
      {"remark change by index (two records)", [&] { return remarks->UpdateRemarkByIndex(1, text, text); }},
      {"remark change", [&] { return remarks->SetRemark(0, 9, text, text); }},
      {"new object",
       [&] {
         ComPtr<IHdpChannel> made;
         return document_->CreateChannel(made.ReleaseAndGetAddressOf());
       }},
  };
  for (const Case& c : cases) {
    HRESULT hr = E_OUTOFMEMORY;
    long allowed = 0;
    // Stops at the first result other than E_OUTOFMEMORY. A change that needs two allocations
    // fails with 0 and 1 allowed and succeeds with 2, and the loop's last increment then leaves
    // the counter at 3.
    for (; hr == E_OUTOFMEMORY && allowed < kMostAllocations; ++allowed) {
      // Dumped afresh before each run and outside the refusal, since dumping allocates too.
      // Changes of cases that succeeded earlier stay in the document, so one dump for the whole
      // test would not do.
      const std::wstring before = DumpDocument(document_.Get());
      hr = WhileRefused(c.call, allowed);
      if (hr == E_OUTOFMEMORY && DumpDocument(document_.Get()) != before) {
        ADD_FAILURE() << c.name << " changed the document with " << allowed << " allocations allowed";
        // Leaves with E_OUTOFMEMORY still in hr, so the check for S_OK after the loop fails for
        // this case as well.
        break;
      }
    }
    EXPECT_EQ(hr, S_OK) << c.name;
    // A call that needs no allocation succeeds at once with 0 allowed and ends with the counter at
    // 1. Anything above 1 proves that at least one run was refused.
    EXPECT_GT(allowed, 1) << c.name << " allocated nothing";
  }
}

TEST_F(RefusedAllocation, LoadAndSaveGiveOutOfMemoryAndTheDocumentStaysUsable) {
  const TemporaryFolder folder;
  const std::string path = folder.File("content.hdx").string();
  ASSERT_EQ(Save(document_.Get(), path), S_OK);
  const std::wstring saved = DumpDocument(document_.Get());
  const std::string bytes = FileBytes(path);
  // Converted ahead of time, so that under refusal only the server's own work can run out of
  // memory.
  const std::wstring widePath = platform::Utf8ToWide(path);
  const auto third = Query<IPaxContentParser3>(document_);

  EXPECT_EQ(WhileRefused([&] { return document_->Save(widePath.c_str()); }), E_OUTOFMEMORY);
  EXPECT_EQ(WhileRefused([&] { return third->Save(widePath.c_str(), L"password"); }), E_OUTOFMEMORY);
  // Neither refused save may touch the file that is already there, so its bytes are compared with
  // those read before.
  EXPECT_EQ(FileBytes(path), bytes);
  EXPECT_EQ(WhileRefused([&] { return document_->Load(widePath.c_str()); }), E_OUTOFMEMORY);
  EXPECT_EQ(WhileRefused([&] { return third->Load(widePath.c_str(), L"password"); }), E_OUTOFMEMORY);

  // After the refused loads only this is asked of the document: that a normal load works and gives
  // the saved content again.
  ASSERT_EQ(document_->Load(widePath.c_str()), S_OK);
  EXPECT_EQ(DumpDocument(document_.Get()), saved);
}

TEST_F(RefusedAllocation, TheServerExportsAnswerWithResultCodes) {
  // The exports are looked up before any refusal, so the refused runs measure the calls
  // themselves.
  const auto getClassObject = server_.Export<DllGetClassObjectFunction>("DllGetClassObject");
  const auto registerServer = server_.Export<HRESULT (*)()>("DllRegisterServer");
  const auto unregisterServer = server_.Export<HRESULT (*)()>("DllUnregisterServer");
  ASSERT_TRUE(getClassObject && registerServer && unregisterServer);
  const TemporaryFolder registry;
  // Sends registration to a temporary folder. Up to the matching unsetenv there are only EXPECT
  // checks, which do not leave the test, so a failed one cannot leave the variable set for later
  // tests.
  setenv("VYRA_REGISTRY_FOLDER", registry.Path().c_str(), 1);

  void* factory = nullptr;
  // The code differs by entry point: a refused class factory is reported as a class that is not
  // available, a refused document as E_NOINTERFACE, and only the two registration calls say
  // E_OUTOFMEMORY. The out pointers stay null in both object cases.
  EXPECT_EQ(WhileRefused([&] { return getClassObject(CLSID_PaxContentParser, IID_IClassFactory, &factory); }),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  IPaxContentParser* document = nullptr;
  EXPECT_EQ(WhileRefused([&] { return client_->CreateDocument(&document); }), E_NOINTERFACE);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(WhileRefused(registerServer), E_OUTOFMEMORY);
  EXPECT_EQ(WhileRefused(unregisterServer), E_OUTOFMEMORY);
  unsetenv("VYRA_REGISTRY_FOLDER");
}

// The text ciphers never leave the server, but they follow the same rule.
TEST(RefusedAllocationCipher, CiphersGiveOutOfMemoryOrAnEmptyText) {
  // Declared before the ciphers and therefore destroyed after them, so it outlives the password
  // cipher that was created with it.
  CPasswordKeyCache keys;
  ComPtr<IContentCipher> plain;
  ASSERT_EQ(CPlainTextString::Create(plain.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IContentCipher> keyText;
  ASSERT_EQ(CTripleDESCryptString::Create(keyText.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IContentCipher> password;
  ASSERT_EQ(
      CPasswordCryptString::Create(password.ReleaseAndGetAddressOf(), L"Secret", L"MDLvPcS7Lhv6ZTFgE7GzHw==", keys),
      S_OK);
  struct Case {
    const char* name;
    IContentCipher* cipher;
    // Selects the rows whose EncryptText and DecryptText are checked under refusal. Encrypt and
    // Decrypt are checked for each row.
    bool textCallsGuarded;
  };
  const Case cases[] = {
      {"plain", plain.Get(), true},
      {"key text", keyText.Get(), true},
      {"password", password.Get(), false},
  };
  for (const Case& c : cases) {
    std::wstring cipherText;
    // Encrypted with memory available, so that the refused decryptions below get well-formed input
    // and can fail only for want of memory.
    ASSERT_EQ(c.cipher->EncryptText(kLongText.c_str(), cipherText), S_OK) << c.name;
    if (c.textCallsGuarded) {
      // A known text in the out parameter shows that a refused call does not write a partial
      // result.
      std::wstring out = L"unchanged";
      EXPECT_EQ(WhileRefused([&] { return c.cipher->EncryptText(kLongText.c_str(), out); }), E_OUTOFMEMORY) << c.name;
      EXPECT_EQ(WhileRefused([&] { return c.cipher->DecryptText(cipherText.c_str(), out); }), E_OUTOFMEMORY) << c.name;
      EXPECT_EQ(out, L"unchanged") << c.name;
    }
    // These two return the text itself and have no result code to give, so an empty text stands
    // for the failure.
    EXPECT_EQ(WhileRefused([&] { return c.cipher->Encrypt(kLongText.c_str()); }), L"") << c.name;
    EXPECT_EQ(WhileRefused([&] { return c.cipher->Decrypt(cipherText.c_str()); }), L"") << c.name;
  }
}

}  // namespace
