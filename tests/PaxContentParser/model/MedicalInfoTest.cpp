// The medical information's text lists and remarks, and the DICOM
// information's steps.

#include <functional>
#include <string>
#include <vector>

#include "ContentParserTest.h"

namespace {

// The medical info object under test is made in SetUp from the additional info of the document
// that the base fixture provides. The surgeon and anesthesiologist lists go through one table of
// callables and meet the same checks. The remark test changes one list in turn through the medical
// info and through the remark interface queried from it, so each side must see the other's
// changes. The DICOM test uses only the document and makes its own object from the additional
// info.
class MedicalInfo : public ContentParserTest {
 protected:
  void SetUp() override {
    ContentParserTest::SetUp();
    ComPtr<IHdpAdditionalInfo> additional;
    ASSERT_EQ(document_->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(additional->CreateMedicalInfo(medical_.ReleaseAndGetAddressOf()), S_OK);
  }
  void TearDown() override {
    // Released before the base class tears down; left alone, the member would hold its reference
    // until the fixture itself is destroyed, which comes after TearDown.
    medical_ = nullptr;
    ContentParserTest::TearDown();
  }
  ComPtr<IHdpMedicalInfo> medical_;
};

// The two lists differ only in their method names, so each is wrapped in callables of one shape
// and a single loop can check both.
struct TextList {
  const char* name;
  std::function<LONG()> count;
  std::function<HRESULT(LONG, LPCWSTR*)> get;
  std::function<HRESULT(LONG, LPCWSTR)> set;
  std::function<HRESULT(LPCWSTR)> add;
};

TEST_F(MedicalInfo, SurgeonAndAnesthesiologistListsFollowTheTextListRules) {
  IHdpMedicalInfo* m = medical_.Get();
  const std::vector<TextList> lists = {
      {"operating surgeons", [m] { return m->GetOperatingSurgeonCount(); },
       [m](LONG i, LPCWSTR* t) { return m->GetOperatingSurgeon(i, t); },
       [m](LONG i, LPCWSTR t) { return m->SetOperatingSurgeon(i, t); },
       [m](LPCWSTR t) { return m->AddOperatingSurgeon(t); }},
      {"anesthesiologists", [m] { return m->GetAnesthesiologistCount(); },
       [m](LONG i, LPCWSTR* t) { return m->GetAnesthesiologist(i, t); },
       [m](LONG i, LPCWSTR t) { return m->SetAnesthesiologist(i, t); },
       [m](LPCWSTR t) { return m->AddAnesthesiologist(t); }},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    EXPECT_EQ(list.count(), 0);
    // A null name used to be stored and crashed the file writer later.
    EXPECT_EQ(list.add(nullptr), E_POINTER);
    EXPECT_EQ(list.count(), 0);

    ASSERT_EQ(list.add(L"A"), S_OK);
    ASSERT_EQ(list.add(L"B"), S_OK);
    ASSERT_EQ(list.add(L""), S_OK);
    ASSERT_EQ(list.add(L"B"), S_OK);
    EXPECT_EQ(list.count(), 4) << "empty texts and duplicates are kept";
    // The list goes from A, B, empty, B to A, B, empty, C. Only position 3 changes, although
    // position 1 holds the same text.
    ASSERT_EQ(list.set(3, L"C"), S_OK);
    // Setting a null text removes the entry and moves the later ones down, which leaves B, empty,
    // C. An empty text, in contrast, stays as an entry.
    ASSERT_EQ(list.set(0, nullptr), S_OK);
    ASSERT_EQ(list.count(), 3);
    std::vector<std::wstring> texts;
    for (LONG i = 0; i < list.count(); ++i) {
      LPCWSTR text = nullptr;
      ASSERT_EQ(list.get(i, &text), S_OK);
      texts.emplace_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"B", L"", L"C"}));

    // The marker shows that a refused read does not write to the caller's pointer. With three
    // entries the valid positions are 0 to 2, so 3 and -1 lie just outside.
    LPCWSTR text = L"untouched";
    EXPECT_EQ(list.get(3, &text), E_INVALIDARG);
    EXPECT_EQ(list.get(-1, &text), E_INVALIDARG);
    EXPECT_STREQ(text, L"untouched");
    EXPECT_EQ(list.set(3, L"D"), E_INVALIDARG);
    // The position is checked for a removal too: a null text at -1 is refused and the count stays
    // 3.
    EXPECT_EQ(list.set(-1, nullptr), E_INVALIDARG);
    EXPECT_EQ(list.count(), 3);
  }
}

TEST_F(MedicalInfo, RemarkOperationsWorkOnTheSameListThatQueryInterfaceGives) {
  EXPECT_EQ(medical_->GetRemarkCount(), 0);
  ASSERT_EQ(medical_->AddRemark(4, L"name", L"value"), S_OK);
  ComPtr<IHdpCommonRemark> remarks;
  ASSERT_EQ(medical_.As(remarks), S_OK);
  EXPECT_EQ(remarks->GetRemarkCount(), 1);
  ASSERT_EQ(remarks->AddRemark(5, L"second", L"v"), S_OK);
  ASSERT_EQ(medical_->SetRemark(0, 6, L"renamed", L"w"), S_OK);
  LONG index = 0;
  LPCWSTR name = nullptr;
  LPCWSTR value = nullptr;
  ASSERT_EQ(remarks->GetRemark(0, &index, &name, &value), S_OK);
  EXPECT_EQ(index, 6);
  EXPECT_STREQ(name, L"renamed");
  ASSERT_EQ(medical_->GetRemark(1, &index, &name, &value), S_OK);
  EXPECT_EQ(index, 5);
  // Two remarks were added, one through each interface, so position 2 is the first one past the
  // end.
  EXPECT_EQ(medical_->GetRemark(2, &index, &name, &value), E_INVALIDARG);
}

TEST_F(MedicalInfo, DicomValuesAreTextsKeptAsReceived) {
  ComPtr<IHdpAdditionalInfo> additional;
  ASSERT_EQ(document_->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpDicomInfo> dicom;
  ASSERT_EQ(Query<IHdpAdditionalInfo3>(additional)->CreateDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(dicom->GetScheduledProcedureStepSequenceCount(), 0);
  ASSERT_EQ(dicom->SetPatientBirthDate(L"19700101"), S_OK);
  ASSERT_EQ(dicom->SetPatientSex(L"F"), S_OK);
  // A weight that is no number is accepted and read back unchanged, so the setter must not parse
  // or check it.
  ASSERT_EQ(dicom->SetPatientWeight(L"not a number"), S_OK);
  LPCWSTR text = nullptr;
  ASSERT_EQ(dicom->GetPatientBirthDate(&text), S_OK);
  EXPECT_STREQ(text, L"19700101");
  ASSERT_EQ(dicom->GetPatientSex(&text), S_OK);
  EXPECT_STREQ(text, L"F");
  ASSERT_EQ(dicom->GetPatientWeight(&text), S_OK);
  EXPECT_STREQ(text, L"not a number");
}

}  // namespace
