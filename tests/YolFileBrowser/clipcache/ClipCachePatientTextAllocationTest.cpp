// A clip's patient text that finds no memory as it is enciphered is not
// stored as the empty text: the call that stores the clip fails and leaves
// the cache as it was, a clip stored before with the text keeping it.

#include <functional>
#include <map>
#include <string>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipMedicalInfo.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::ComPtr;

// Long enough that the size of its stored text is requested for it alone.
constexpr std::size_t kTextLength = 100;

// The ways a clip holds the text.
const struct {
  const char* name;
  std::function<void(IYolClipInfo*, const std::wstring&)> give;
} kHolders[] = {
    {"its medical information",
     [](IYolClipInfo* clip, const std::wstring& text) {
       ComPtr<IYolClipMedicalInfo> medical;
       ASSERT_EQ(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
       ASSERT_EQ(medical->SetRemark5(text.c_str()), S_OK);
       As<IYolClosedClipInfoSetter>(clip)->SetMedicalInfo(medical.Get());
     }},
    {"its DICOM information",
     [](IYolClipInfo* clip, const std::wstring& text) {
       ComPtr<IYolClipDicomInfo> dicom;
       ASSERT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
       ASSERT_EQ(dicom->SetSpecialNeeds(text.c_str()), S_OK);
       As<IYolClosedClipInfoSetter>(clip)->SetDicomInfo(dicom.Get());
     }},
    {"a DICOM step",
     [](IYolClipInfo* clip, const std::wstring& text) {
       ComPtr<IYolClipDicomInfo> dicom;
       ASSERT_EQ(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
       ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
       ASSERT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
       ASSERT_EQ(step->SetScheduledProcedureStepID(text.c_str()), S_OK);
       ASSERT_EQ(dicom->AddScheduledProcedureStepSequence(step.Get()), S_OK);
       As<IYolClosedClipInfoSetter>(clip)->SetDicomInfo(dicom.Get());
     }},
};

class ClipCachePatientTextAllocationTest : public ClipCacheControlFixture {
 protected:
  std::map<LONG, std::wstring> Stored() {
    YolClipInfoList clips;
    EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset_.Get(), clips), S_OK);
    std::map<LONG, std::wstring> fields;
    for (const auto& clip : clips) fields[clip->GetCheckSum()] = DescribeStoredFields(clip.Get());
    return fields;
  }

  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Preset");
};

TEST_F(ClipCachePatientTextAllocationTest, ATextThatFindsNoMemoryAsItIsEncipheredFailsTheCallThatStoresIt) {
  const GUID preset = *preset_->GetCatalogGuid();
  // Each step starts from an empty cache, whatever the one before left.
  const auto startEmpty = [&] {
    ASSERT_EQ(cache_->DeleteCatalogId(preset), S_OK);
    ASSERT_EQ(cache_->RegisterCatalogId(preset), S_OK);
  };
  ASSERT_EQ(cache_->RegisterCatalogId(preset), S_OK);
  const std::string empty = RowCounts();
  for (const auto& holder : kHolders) {
    SCOPED_TRACE(holder.name);
    const ComPtr<IYolClipInfo> clip = MakePlainClip(7, L"/p/Patient.hdp");
    holder.give(clip.Get(), std::wstring(kTextLength, L'x'));
    const std::map<LONG, std::wstring> stored{{7, DescribeStoredFields(clip.Get())}};

    startEmpty();
    {
      RefusedAllocationSize refused(EncipheredTextBytes(kTextLength));
      EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset_.Get(), {clip}), E_OUTOFMEMORY);
    }
    EXPECT_EQ(RowCounts(), empty);

    startEmpty();
    ASSERT_EQ(cache_->SaveCatalogClipInfoList(preset_.Get(), {clip}), S_OK);
    const std::string counts = RowCounts();
    ASSERT_EQ(Stored(), stored);
    // Stored again whole: its rows are deleted, then written afresh.
    {
      RefusedAllocationSize refused(EncipheredTextBytes(kTextLength));
      EXPECT_EQ(cache_->AddCatalogClipInfoList(preset, {clip}), E_OUTOFMEMORY);
    }
    EXPECT_EQ(RowCounts(), counts);
    EXPECT_EQ(Stored(), stored);
  }
}

}  // namespace
