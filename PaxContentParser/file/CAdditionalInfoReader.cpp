/*
 * Walks the additional information block and stores what it finds in the document's model objects.
 * Read takes the attributes first, because the mode and salt decide the cipher, and sets info_ and
 * cipher_, which the other methods depend on. Those methods then handle one nested element each:
 * they create its model object, match child elements by name, decipher the texts and call the
 * setters. Failures to create an object and the results of the text setters go to the read context
 * through Note, and reading carries on with the next element.
 */
#include "PaxContentParser/file/CAdditionalInfoReader.h"

#include "PaxContentParser/file/ContentTextFields.h"
#include "PaxContentParser/file/ContentValueText.h"

using platform::ComPtr;

namespace {

// A protected time is set even when it does not read: the fields before
// the first bad one, the rest 0.
SYSTEMTIME ProtectedTime(const std::wstring& text) {
  // Left without values here, so it relies on ParseContentTime to fill every field, even when the
  // text does not parse.
  SYSTEMTIME time;
  (void)ParseContentTime(text, time);
  return time;
}

// Any other text, an empty one included, gives 0, and ReadMedicalInfo stores that 0 like any other
// value.
LONG SexFromText(const std::wstring& text) {
  if (SameName(text, L"M")) return 1;
  if (SameName(text, L"F")) return 2;
  if (SameName(text, L"OTHER")) return 3;
  return 0;
}

// Returns the first entry whose name matches, or null. The pointer leads into the table behind the
// span, so it is usable only while that table lives.
template <typename Holder>
const ContentTextField<Holder>* FindField(std::span<const ContentTextField<Holder>> fields,
                                          const std::wstring& element) {
  for (const auto& field : fields) {
    if (SameName(element, field.name)) return &field;
  }
  return nullptr;
}

}  // namespace

CAdditionalInfoReader::CAdditionalInfoReader(CContentReadContext& context, IPaxContentParser* document)
    : context_(context), document_(document) {}

void CAdditionalInfoReader::Read() {
  // Taken before the attributes are visited but acted on only after them, since an element without
  // content can still carry a mode and a salt.
  const bool empty = context_.IsEmptyElement();
  LONG mode = 0;
  std::wstring salt;
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"encryption")) {
      // A mode that is no number counts as 0, the same as a missing attribute.
      mode = ParseContentNumber(value).value_or(0);
    } else if (SameName(name, L"salt")) {
      salt = value;
    }
  });
  if (FAILED(document_->GetAdditionalInfo(info_.ReleaseAndGetAddressOf()))) return;
  // The mode is recorded even for an empty element, which is why this comes before the return
  // below. An info object without this interface is still read, only its mode is not stored.
  if (const ComPtr<IHdpAdditionalInfo2> info2 = platform::QueryAs<IHdpAdditionalInfo2>(info_.Get()))
    info2->SetEncryption(mode);
  if (empty) return;
  // Has to wait until all attributes are visited, as mode and salt may come in either order, and
  // has to precede ReadContent, whose callbacks decipher with cipher_.
  cipher_ = context_.BlockCipher(mode, salt);
  context_.ReadContent(
      L"additionalInfo",
      [&](const std::wstring& element) {
        if (SameName(element, L"commonInfo")) {
          ReadCommonInfo();
        } else if (SameName(element, L"medicalInfo")) {
          ReadMedicalInfo();
        } else if (SameName(element, L"dicomInfo")) {
          ReadDicomInfo();
        }
      },
      [](const std::wstring&, const std::wstring&) {});
}

void CAdditionalInfoReader::ReadCommonInfo() {
  if (context_.IsEmptyElement()) return;
  ComPtr<IHdpCommonInfo> common;
  if (const HRESULT created = info_->CreateCommonInfo(common.ReleaseAndGetAddressOf()); FAILED(created)) {
    context_.Note(created);
    return;
  }
  // Attached before its content is read; the setters below go on working on this same object.
  info_->SetCommonInfo(common.Get());
  const ComPtr<IHdpCommonInfo2> common2 = platform::QueryAs<IHdpCommonInfo2>(common.Get());
  context_.ReadContent(
      L"commonInfo",
      [&](const std::wstring& element) {
        // Comments need the newer interface; without it the list is passed over while place and
        // storagePeriod are still read.
        if (!SameName(element, L"commentInfoList") || !common2) return;
        context_.ReadList<IHdpCommentInfo>(
            L"commentInfoList", L"commentInfo", [&](IHdpCommentInfo** out) { return common2->CreateCommentInfo(out); },
            [&](IHdpCommentInfo* comment) { return ReadCommentInfo(comment); },
            [&](IHdpCommentInfo* comment) { return common2->AddCommentInfo(comment); });
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"place")) {
          context_.Note(common->SetPlace(context_.Decipher(cipher_.Get(), text).c_str()));
        } else if (SameName(element, L"storagePeriod")) {
          const auto period = ParseContentNumber(context_.Decipher(cipher_.Get(), text));
          // Called only when the deciphered text is a number; otherwise the period stays as the
          // new object had it.
          if (period) common->SetStoragePeriod(&*period);
        }
      });
}

// Both ways out return S_FALSE, which is a success code, so an empty comment element does not
// count as a failure.
HRESULT CAdditionalInfoReader::ReadCommentInfo(IHdpCommentInfo* comment) {
  if (context_.IsEmptyElement()) return S_FALSE;
  const ComPtr<IHdpCommentInfo2> comment2 = platform::QueryAs<IHdpCommentInfo2>(comment);
  context_.ReadContent(
      L"commentInfo", [](const std::wstring&) {},
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"time")) {
          const SYSTEMTIME time = ProtectedTime(context_.Decipher(cipher_.Get(), text));
          comment->SetTime(&time);
        } else if (SameName(element, L"timeUTC")) {
          const SYSTEMTIME time = ProtectedTime(context_.Decipher(cipher_.Get(), text));
          // The UTC time is dropped when the comment lacks the newer interface; the other fields
          // do not depend on it.
          if (comment2) comment2->SetTimeUTC(&time);
        } else if (SameName(element, L"author")) {
          context_.Note(comment->SetAuthor(context_.Decipher(cipher_.Get(), text).c_str()));
        } else if (SameName(element, L"comment")) {
          context_.Note(comment->SetComment(context_.Decipher(cipher_.Get(), text).c_str()));
        }
      });
  return S_FALSE;
}

void CAdditionalInfoReader::ReadMedicalInfo() {
  if (context_.IsEmptyElement()) return;
  ComPtr<IHdpMedicalInfo> medical;
  if (const HRESULT created = info_->CreateMedicalInfo(medical.ReleaseAndGetAddressOf()); FAILED(created)) {
    context_.Note(created);
    return;
  }
  info_->SetMedicalInfo(medical.Get());
  context_.ReadContent(
      L"medicalInfo",
      [&](const std::wstring& element) {
        if (!SameName(element, L"remarkList")) return;
        bool hasAttributes = false;
        context_.ForEachAttribute([&](const std::wstring&, const std::wstring&) { hasAttributes = true; });
        // A remarkList with any attribute at all, whatever its name, is not read here; only a bare
        // one is.
        if (!hasAttributes) context_.ReadRemarkList(medical.Get(), cipher_.Get());
      },
      [&](const std::wstring& element, const std::wstring& text) {
        // Deciphers only when called, so an element that matches no branch below is never
        // deciphered.
        auto plain = [&] { return context_.Decipher(cipher_.Get(), text); };
        // Plain text fields are found through two tables, whose entries pair an element name with
        // a setter. Sex and dateOfBirth need conversion first, so they have branches of their own,
        // as do the elements whose values are added to a list.
        const auto* field = FindField(MedicalTextFieldsBeforeSex(), element);
        if (!field) field = FindField(MedicalTextFieldsAfterDateOfBirth(), element);
        if (field) {
          context_.Note((medical.Get()->*field->set)(plain().c_str()));
        } else if (SameName(element, L"sex")) {
          const LONG sex = SexFromText(plain());
          medical->SetSex(&sex);
        } else if (SameName(element, L"dateOfBirth")) {
          const SYSTEMTIME date = ProtectedTime(plain());
          medical->SetDateOfBirth(&date);
        } else if (SameName(element, L"operatingSurgeon")) {
          // Added rather than set, so each repeated element makes its own entry call; the same
          // holds for the anesthesiologists.
          context_.Note(medical->AddOperatingSurgeon(plain().c_str()));
        } else if (SameName(element, L"anesthesiologist")) {
          context_.Note(medical->AddAnesthesiologist(plain().c_str()));
        } else if (SameName(element, L"opeartionRoom") || SameName(element, L"operationRoom")) {
          // Both spellings of the element name lead here, so files with either one are read.
          context_.Note(medical->SetOperationRoom(plain().c_str()));
        }
      });
}

void CAdditionalInfoReader::ReadDicomInfo() {
  const ComPtr<IHdpAdditionalInfo3> info3 = platform::QueryAs<IHdpAdditionalInfo3>(info_.Get());
  // Without IHdpAdditionalInfo3 there is nowhere to put DICOM information, so the whole element is
  // passed over.
  if (context_.IsEmptyElement() || !info3) return;
  ComPtr<IHdpDicomInfo> dicom;
  if (const HRESULT created = info3->CreateDicomInfo(dicom.ReleaseAndGetAddressOf()); FAILED(created)) {
    context_.Note(created);
    return;
  }
  info3->SetDicomInfo(dicom.Get());
  context_.ReadContent(
      L"dicomInfo",
      [&](const std::wstring& element) {
        if (!SameName(element, L"ScheduledProcedureStepSequence")) return;
        ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
        if (const HRESULT created = dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf());
            FAILED(created)) {
          context_.Note(created);
          return;
        }
        // The step is filled before it is added, unlike dicom itself, which was attached while
        // still empty. ReadStep returns S_FALSE on both paths and SUCCEEDED accepts that, so a
        // step with no content is added too.
        if (SUCCEEDED(ReadStep(step.Get()))) context_.Note(dicom->AddScheduledProcedureStepSequence(step.Get()));
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (const auto* field = FindField(DicomTextFields(), element)) {
          context_.Note((dicom.Get()->*field->set)(context_.Decipher(cipher_.Get(), text).c_str()));
        }
      });
}

// The index is an attribute and is read even when the element is empty. An index that is no number
// leaves the step's index untouched, and the step's fields are still read.
HRESULT CAdditionalInfoReader::ReadStep(IHdpDicomScheduledProcedureStepSequence* step) {
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (!SameName(name, L"index")) return;
    if (const auto index = ParseContentNumber(value)) step->SetIndex(*index);
  });
  if (empty) return S_FALSE;
  context_.ReadContent(
      L"ScheduledProcedureStepSequence", [](const std::wstring&) {},
      [&](const std::wstring& element, const std::wstring& text) {
        if (const auto* field = FindField(DicomStepTextFields(), element)) {
          context_.Note((step->*field->set)(context_.Decipher(cipher_.Get(), text).c_str()));
        }
      });
  return S_FALSE;
}
