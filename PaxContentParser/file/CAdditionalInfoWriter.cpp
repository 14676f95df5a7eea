/*
 * Writes a document's additional information as one element, enciphering the texts below it by the
 * mode the document reports. Write settles the mode, has MakeCipher build the cipher and, in
 * password mode, the salt, and then passes the common, medical and DICOM parts to their own
 * methods. These send their values through Protected, which uses the shared cipher_, so MakeCipher
 * has to run before them. Parts that are absent and values that cannot be fetched are left out
 * without stopping the rest.
 */
#include "PaxContentParser/file/CAdditionalInfoWriter.h"

#include "PaxContentParser/cipher/CPasswordCryptString.h"
#include "PaxContentParser/cipher/CPlainTextString.h"
#include "PaxContentParser/cipher/CTripleDESCryptString.h"
#include "PaxContentParser/file/ContentTextFields.h"

using platform::ComPtr;

namespace {

// Codes other than 1 to 3, such as 0 or a negative number, become UNKNOWN, so a sex that was
// fetched always yields a text to write.
const wchar_t* SexText(LONG sex) {
  switch (sex) {
    case 1:
      return L"M";
    case 2:
      return L"F";
    case 3:
      return L"OTHER";
    default:
      return L"UNKNOWN";
  }
}

}  // namespace

// Stores references and bare pointers without taking ownership, so the context, the document and
// the password text must outlive the writer.
CAdditionalInfoWriter::CAdditionalInfoWriter(CContentWriteContext& context, IPaxContentParser* document,
                                             LPCWSTR password)
    : context_(context), out_(context.Output()), document_(document), password_(password) {}

// Mode 1 selects Triple DES, mode 2 the password cipher with a new salt, and any other number, 0
// included, plain text.
void CAdditionalInfoWriter::MakeCipher(LONG mode) {
  HRESULT hr;
  if (mode == 1) {
    hr = CTripleDESCryptString::Create(cipher_.ReleaseAndGetAddressOf());
  } else if (mode == 2) {
    salt_ = CPasswordCryptString::MakePasswordSalt();
    CPasswordKeyCache keys;
    // An empty salt means that none could be made; no cipher is created then and the error code
    // stands in for the result.
    hr = salt_.empty() ? PAX_E_ENCRYPT
                       : CPasswordCryptString::Create(cipher_.ReleaseAndGetAddressOf(), password_, salt_.c_str(), keys);
  } else {
    hr = CPlainTextString::Create(cipher_.ReleaseAndGetAddressOf());
  }
  context_.Fail(hr);
}

void CAdditionalInfoWriter::Write() {
  ComPtr<IHdpAdditionalInfo> info;
  // Returning here leaves no trace of the block in the output, not even an empty element.
  if (FAILED(document_->GetAdditionalInfo(info.ReleaseAndGetAddressOf())) || !info) return;
  // Stays 0 when the object has no IHdpAdditionalInfo2, which leads to the plain text cipher and a
  // written encryption of 0.
  LONG mode = 0;
  if (const ComPtr<IHdpAdditionalInfo2> info2 = platform::QueryAs<IHdpAdditionalInfo2>(info.Get()))
    (void)info2->GetEncryption(&mode);  // refuses only a null pointer
  MakeCipher(mode);
  out_.WriteStartElement(L"additionalInfo");
  context_.Attribute(L"encryption", FormatContentInt(mode));
  // The salt is made in MakeCipher and has to go out before the first child element, since XML
  // attributes belong to the start tag.
  if (mode == 2 && !salt_.empty()) context_.Attribute(L"salt", salt_);
  ComPtr<IHdpCommonInfo> common;
  if (SUCCEEDED(info->GetCommonInfo(common.ReleaseAndGetAddressOf())) && common) WriteCommonInfo(common.Get());
  ComPtr<IHdpMedicalInfo> medical;
  if (SUCCEEDED(info->GetMedicalInfo(medical.ReleaseAndGetAddressOf())) && medical) WriteMedicalInfo(medical.Get());
  ComPtr<IHdpDicomInfo> dicom;
  const ComPtr<IHdpAdditionalInfo3> info3 = platform::QueryAs<IHdpAdditionalInfo3>(info.Get());
  if (info3 && SUCCEEDED(info3->GetDicomInfo(dicom.ReleaseAndGetAddressOf())) && dicom) WriteDicomInfo(dicom.Get());
  out_.WriteEndElement();
}

void CAdditionalInfoWriter::WriteCommonInfo(IHdpCommonInfo* common) {
  out_.WriteStartElement(L"commonInfo");
  LPCWSTR place = nullptr;
  if (SUCCEEDED(common->GetPlace(&place)) && place) Protected(L"place", place);
  LONG period = 0;
  if (SUCCEEDED(common->GetStoragePeriod(&period))) Protected(L"storagePeriod", FormatContentUint(period));
  if (const ComPtr<IHdpCommonInfo2> common2 = platform::QueryAs<IHdpCommonInfo2>(common)) {
    const LONG count = common2->GetCommentInfoCount();
    if (count > 0) {
      out_.WriteStartElement(L"commentInfoList");
      // An entry that cannot be fetched is skipped, so the list may hold fewer than count entries.
      for (LONG index = 0; index < count; ++index) {
        ComPtr<IHdpCommentInfo> comment;
        if (SUCCEEDED(common2->GetCommentInfo(index, comment.ReleaseAndGetAddressOf())) && comment) {
          WriteCommentInfo(comment.Get());
        }
      }
      out_.WriteEndElement();
    }
  }
  out_.WriteEndElement();
}

void CAdditionalInfoWriter::WriteCommentInfo(IHdpCommentInfo* comment) {
  const ComPtr<IHdpCommentInfo2> comment2 = platform::QueryAs<IHdpCommentInfo2>(comment);
  out_.WriteStartElement(L"commentInfo");
  SYSTEMTIME time{};
  if (SUCCEEDED(comment->GetTime(&time))) Protected(L"time", FormatContentTime(time));
  if (comment2 && SUCCEEDED(comment2->GetTimeUTC(&time))) Protected(L"timeUTC", FormatContentTime(time));
  LPCWSTR text = nullptr;
  if (SUCCEEDED(comment->GetAuthor(&text)) && text) Protected(L"author", text);
  // Reuses the variable that held the author; the result is tested first, so a failed call cannot
  // write the author as the comment.
  if (SUCCEEDED(comment->GetComment(&text)) && text) Protected(L"comment", text);
  out_.WriteEndElement();
}

void CAdditionalInfoWriter::WriteMedicalInfo(IHdpMedicalInfo* medical) {
  // Runs through a table of element names and getter pointers. Empty texts are dropped here,
  // whereas the place, author and comment of the common information are written even when empty.
  auto writeTexts = [&](std::span<const ContentTextField<IHdpMedicalInfo>> fields) {
    for (const auto& field : fields) {
      LPCWSTR text = nullptr;
      if (SUCCEEDED((medical->*field.get)(&text)) && text && *text) Protected(field.name, text);
    }
  };
  auto writeList = [&](const wchar_t* list, const wchar_t* item, LONG count,
                       HRESULT (IHdpMedicalInfo::*get)(LONG, LPCWSTR*)) {
    if (count <= 0) return;
    out_.WriteStartElement(list);
    for (LONG position = 0; position < count; ++position) {
      LPCWSTR text = nullptr;
      if (SUCCEEDED((medical->*get)(position, &text)) && text && *text) Protected(item, text);
    }
    out_.WriteEndElement();
  };

  out_.WriteStartElement(L"medicalInfo");
  writeTexts(MedicalTextFieldsBeforeSex());
  LONG sex = 0;
  if (SUCCEEDED(medical->GetSex(&sex))) Protected(L"sex", SexText(sex));
  SYSTEMTIME birth{};
  if (SUCCEEDED(medical->GetDateOfBirth(&birth))) Protected(L"dateOfBirth", FormatContentDate(birth));
  writeTexts(MedicalTextFieldsAfterDateOfBirth());
  writeList(L"operatingSurgeonList", L"operatingSurgeon", medical->GetOperatingSurgeonCount(),
            &IHdpMedicalInfo::GetOperatingSurgeon);
  writeList(L"anesthesiologistList", L"anesthesiologist", medical->GetAnesthesiologistCount(),
            &IHdpMedicalInfo::GetAnesthesiologist);
  LPCWSTR room = nullptr;
  if (SUCCEEDED(medical->GetOperationRoom(&room)) && room && *room) Protected(L"opeartionRoom", room);
  // The remarks get the block's cipher too, while CContentFileWriter passes a null cipher for its
  // own remark lists.
  context_.RemarkList(medical, cipher_.Get());
  out_.WriteEndElement();
}

void CAdditionalInfoWriter::WriteDicomInfo(IHdpDicomInfo* dicom) {
  out_.WriteStartElement(L"dicomInfo");
  const LONG steps = dicom->GetScheduledProcedureStepSequenceCount();
  // The steps stand directly below dicomInfo, without a list element around them, and come before
  // the text fields.
  for (LONG index = 0; index < steps; ++index) {
    ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
    if (SUCCEEDED(dicom->GetScheduledProcedureStepSequence(index, step.ReleaseAndGetAddressOf())) && step) {
      WriteStep(step.Get());
    }
  }
  for (const auto& field : DicomTextFields()) {
    LPCWSTR text = nullptr;
    if (SUCCEEDED((dicom->*field.get)(&text)) && text && *text) Protected(field.name, text);
  }
  out_.WriteEndElement();
}

void CAdditionalInfoWriter::WriteStep(IHdpDicomScheduledProcedureStepSequence* step) {
  out_.WriteStartElement(L"ScheduledProcedureStepSequence");
  // The index is written as a plain attribute; only the step's texts go through the cipher.
  context_.UintAttribute(step, &IHdpDicomScheduledProcedureStepSequence::GetIndex, L"index");
  for (const auto& field : DicomStepTextFields()) {
    LPCWSTR text = nullptr;
    if (SUCCEEDED((step->*field.get)(&text)) && text && *text) Protected(field.name, text);
  }
  out_.WriteEndElement();
}
