// The medical information of a clip: its fields, its copies and the lock a
// copy holds.

#include <string>
#include <utility>
#include <vector>

#include "ClipTestObjects.h"
#include "ConcurrentChange.h"

namespace {

using Getter = LPCWSTR (IYolClipMedicalInfo::*)();
using Setter = HRESULT (IYolClipMedicalInfo::*)(LPCWSTR);

struct TextField {
  const char* name;
  Getter get;
  Setter set;
};

#define TEXT_FIELD(Name) \
  { #Name, &IYolClipMedicalInfo::Get##Name, &IYolClipMedicalInfo::Set##Name }
const TextField kTextFields[] = {
    TEXT_FIELD(PatientID),         TEXT_FIELD(PatientNameKana),   TEXT_FIELD(PatientName),
    TEXT_FIELD(Department),        TEXT_FIELD(OrderID),           TEXT_FIELD(DiseaseName),
    TEXT_FIELD(SurgicalItem),      TEXT_FIELD(SurgicalSite),      TEXT_FIELD(OperativeProcedure),
    TEXT_FIELD(OperatingSurgeon1), TEXT_FIELD(OperatingSurgeon2), TEXT_FIELD(OperatingSurgeon3),
    TEXT_FIELD(OperatingSurgeon4), TEXT_FIELD(OperatingSurgeon5), TEXT_FIELD(Anesthesiologist1),
    TEXT_FIELD(Anesthesiologist2), TEXT_FIELD(Anesthesiologist3), TEXT_FIELD(Anesthesiologist4),
    TEXT_FIELD(Anesthesiologist5), TEXT_FIELD(OperationRoom),     TEXT_FIELD(Remark1),
    TEXT_FIELD(Remark2),           TEXT_FIELD(Remark3),           TEXT_FIELD(Remark4),
    TEXT_FIELD(Remark5),
};
#undef TEXT_FIELD

std::wstring Wide(const char* name) { return std::wstring(name, name + std::char_traits<char>::length(name)); }

constexpr SYSTEMTIME kBirth{1980, 7, 0, 15, 0, 0, 0, 0};

// Gives every text field its own value.
void Fill(IYolClipMedicalInfo& info) {
  for (const TextField& field : kTextFields) {
    const std::wstring value = L"value of " + Wide(field.name);
    (info.*field.set)(value.c_str());
  }
  info.SetRecID(31);
  info.SetSex(2);
  ASSERT_EQ(info.SetDateOfBirth(&kBirth), S_OK);
}

std::vector<std::wstring> Texts(IYolClipMedicalInfo& info) {
  std::vector<std::wstring> texts;
  for (const TextField& field : kTextFields) texts.emplace_back((info.*field.get)());
  return texts;
}

TEST(ClipMedicalInfo, NewObjectIsEmpty) {
  const auto info = NewMedicalInfo();
  EXPECT_EQ(info->GetRecID(), 0);
  EXPECT_EQ(info->GetSex(), 0);
  for (const TextField& field : kTextFields) EXPECT_STREQ(((*info).*field.get)(), L"") << field.name;
  SYSTEMTIME date = kBirth;
  EXPECT_EQ(info->GetDateOfBirth(&date), E_FAIL);
  EXPECT_EQ(date, kBirth);
}

TEST(ClipMedicalInfo, EachTextFieldKeepsItsOwnValueAndNullEmptiesIt) {
  const auto info = NewMedicalInfo();
  Fill(*info);
  const auto texts = Texts(*info);
  for (std::size_t i = 0; i < std::size(kTextFields); ++i) {
    const TextField& field = kTextFields[i];
    SCOPED_TRACE(field.name);
    EXPECT_EQ(texts[i], L"value of " + Wide(field.name));
    EXPECT_EQ(((*info).*field.set)(nullptr), S_OK);
    const LPCWSTR emptied = ((*info).*field.get)();
    ASSERT_NE(emptied, nullptr);
    EXPECT_STREQ(emptied, L"");
  }
  EXPECT_EQ(info->SetDateOfBirth(nullptr), E_POINTER);
}

TEST(ClipMedicalInfo, CloneIsAnEqualObjectOfItsOwn) {
  const auto source = NewMedicalInfo();
  Fill(*source);
  ComPtr<IYolClipMedicalInfo> clone;
  ASSERT_EQ(source->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_NE(clone, source);
  EXPECT_EQ(Texts(*clone), Texts(*source));
  EXPECT_EQ(clone->GetRecID(), 31);
  EXPECT_EQ(clone->GetSex(), 2);
  SYSTEMTIME date{};
  EXPECT_EQ(clone->GetDateOfBirth(&date), S_OK);
  EXPECT_EQ(date, kBirth);
  ASSERT_EQ(clone->SetPatientName(L"changed"), S_OK);
  EXPECT_STREQ(source->GetPatientName(), L"value of PatientName");
}

TEST(ClipMedicalInfo, CopyFromAnObjectWithoutBirthDateKeepsTheDestinations) {
  const auto destination = NewMedicalInfo();
  ASSERT_EQ(destination->SetDateOfBirth(&kBirth), S_OK);
  ASSERT_EQ(destination->SetPatientName(L"old"), S_OK);
  const auto source = NewMedicalInfo();
  ASSERT_EQ(source->SetPatientName(L"new"), S_OK);
  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  SYSTEMTIME date{};
  EXPECT_EQ(destination->GetDateOfBirth(&date), S_OK);
  EXPECT_EQ(date, kBirth);
  EXPECT_STREQ(destination->GetPatientName(), L"new");
}

TEST(ClipMedicalInfo, CopyOntoItselfKeepsItsValues) {
  const auto info = NewMedicalInfo();
  Fill(*info);
  const auto before = Texts(*info);
  ASSERT_EQ(info->CopyTo(info.Get()), S_OK);
  EXPECT_EQ(Texts(*info), before);
}

// A destination that runs a hook when the copy writes its first text.
class HookedMedicalInfo final : public CClipMedicalInfo {
 public:
  std::function<void()> onPatientID;
  HRESULT SetPatientID(LPCWSTR value) noexcept override {
    if (onPatientID) std::exchange(onPatientID, nullptr)();
    return CClipMedicalInfo::SetPatientID(value);
  }
};

TEST(ClipMedicalInfo, CopyIsOneStateOfTheSource) {
  const auto source = NewMedicalInfo();
  ASSERT_EQ(source->SetRemark5(L"before"), S_OK);
  IYolClipMedicalInfo* made = nullptr;
  ASSERT_EQ((platform::CreateComObject<HookedMedicalInfo>(&made, platform::NoInit{})), S_OK);
  const auto destination = ComPtr<IYolClipMedicalInfo>::Adopt(made);

  ConcurrentChange change([&] { EXPECT_EQ(source->SetRemark5(L"after"), S_OK); });
  static_cast<HookedMedicalInfo*>(made)->onPatientID = [&] { change.StartAndWait(); };
  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  change.Join();
  EXPECT_STREQ(destination->GetRemark5(), L"before");
  EXPECT_STREQ(source->GetRemark5(), L"after");
}

}  // namespace
