// The keyword filter over the importers' clip list, run on the list bar's
// request, and the hand-back of the notification thread's event once the
// current view has the result.

#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndStrings.h"
#include "YolFileBrowser/contentwnd/FreeWordFilter.h"
#include "platform/ui/MessageBridge.h"

namespace {

// The product feature that searches the patient and DICOM fields too.
constexpr INT kPatientFieldsFeature = 4;

}  // namespace

LRESULT CContentWnd::FilteringFreeWord(const std::wstring& text, platform::Event* handBack) {
  log_.Debug(L"FilteringFreeWord()");
  DWORD start = tick_();
  const KeywordFieldOptions options{
      parts_.product && parts_.product->IsFeatureEnabled(kPatientFieldsFeature) != 0,
      {ContentWndString(kStringMale), ContentWndString(kStringFemale), ContentWndString(kStringOtherSex)}};
  auto result = std::make_shared<ClipList>(FilterClipsByKeywords(importerClips_, ParseFreeWord(text), options));
  // The text is often a patient's name: only its length is logged.
  log_.Info(L"Keyword filtering : %zu characters, condition %dms", text.size(), static_cast<int>(tick_() - start));
  start = tick_();
  if (currentView_) currentView_->SetClipDoc(result, FALSE);
  log_.Debug(L"SetViewClipList() %dms", static_cast<int>(tick_() - start));
  if (handBack) handBack->Set();
  PostToMain(WM_CLIP_SELECTION_CHANGED);
  log_.Debug(L"FilteringFreeWord() end");
  return 0;
}
