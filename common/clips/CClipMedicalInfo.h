/*
 * Declares the object that keeps a clip's medical data in memory and offers it both as named
 * properties and as a series of texts to search. The text properties are thin wrappers that hand
 * their Field value to Text or SetText, where the locking and storage are done. That Field value
 * is at once the index into texts_ and the number of the text's bit in filledTexts_. The record
 * id, the sex and the date of birth are kept apart from the texts and take no part in the search.
 */
#pragma once
// The clip's patient and operation data behind IYolClipMedicalInfo, made by
// CreateClipMedicalInfo. The object holds plain values; the clip cache
// enciphers them in its store.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "YolClipMedicalInfo.h"
#include "common/clips/ClipSearchTexts.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

[[nodiscard]] HRESULT CreateClipMedicalInfo(IYolClipMedicalInfo** info) noexcept;

class CClipMedicalInfo : public platform::ComObject<IYolClipMedicalInfo, IClipSearchTexts> {
 public:
  // A new object has record id 0, sex 0, no date of birth and 25 empty texts, which matches a
  // filledTexts_ of 0.
  CClipMedicalInfo() = default;

  // The record id is read and written without the lock.
  LONG GetRecID() noexcept override { return recId_; }
  HRESULT SetRecID(LONG id) noexcept override {
    recId_ = id;
    return S_OK;
  }
  LONG GetSex() noexcept override;
  // Any LONG is accepted and handed back as it is; no range is checked here.
  HRESULT SetSex(LONG sex) noexcept override;
  HRESULT GetDateOfBirth(SYSTEMTIME* date) noexcept override;
  HRESULT SetDateOfBirth(const SYSTEMTIME* date) noexcept override;
  // This getter and the text getters below return an empty string, not null, for a text that was
  // never set. Each call locks on its own, so two calls in a row may see the object before and
  // after another thread's change; CopyTo is the way to read the texts under one hold.
  LPCWSTR GetPatientID() noexcept override { return Text(Field::PatientID); }
  // As with the text setters below, null empties the text. The call can fail when there is no
  // memory for the new text, and the old one then stays.
  HRESULT SetPatientID(LPCWSTR value) noexcept override { return SetText(Field::PatientID, value); }
  LPCWSTR GetPatientNameKana() noexcept override { return Text(Field::PatientNameKana); }
  HRESULT SetPatientNameKana(LPCWSTR value) noexcept override { return SetText(Field::PatientNameKana, value); }
  LPCWSTR GetPatientName() noexcept override { return Text(Field::PatientName); }
  HRESULT SetPatientName(LPCWSTR value) noexcept override { return SetText(Field::PatientName, value); }
  LPCWSTR GetDepartment() noexcept override { return Text(Field::Department); }
  HRESULT SetDepartment(LPCWSTR value) noexcept override { return SetText(Field::Department, value); }
  LPCWSTR GetOrderID() noexcept override { return Text(Field::OrderID); }
  HRESULT SetOrderID(LPCWSTR value) noexcept override { return SetText(Field::OrderID, value); }
  LPCWSTR GetDiseaseName() noexcept override { return Text(Field::DiseaseName); }
  HRESULT SetDiseaseName(LPCWSTR value) noexcept override { return SetText(Field::DiseaseName, value); }
  LPCWSTR GetSurgicalItem() noexcept override { return Text(Field::SurgicalItem); }
  HRESULT SetSurgicalItem(LPCWSTR value) noexcept override { return SetText(Field::SurgicalItem, value); }
  LPCWSTR GetSurgicalSite() noexcept override { return Text(Field::SurgicalSite); }
  HRESULT SetSurgicalSite(LPCWSTR value) noexcept override { return SetText(Field::SurgicalSite, value); }
  LPCWSTR GetOperativeProcedure() noexcept override { return Text(Field::OperativeProcedure); }
  HRESULT SetOperativeProcedure(LPCWSTR value) noexcept override { return SetText(Field::OperativeProcedure, value); }
  LPCWSTR GetOperatingSurgeon1() noexcept override { return Text(Field::OperatingSurgeon1); }
  HRESULT SetOperatingSurgeon1(LPCWSTR value) noexcept override { return SetText(Field::OperatingSurgeon1, value); }
  LPCWSTR GetOperatingSurgeon2() noexcept override { return Text(Field::OperatingSurgeon2); }
  HRESULT SetOperatingSurgeon2(LPCWSTR value) noexcept override { return SetText(Field::OperatingSurgeon2, value); }
  LPCWSTR GetOperatingSurgeon3() noexcept override { return Text(Field::OperatingSurgeon3); }
  HRESULT SetOperatingSurgeon3(LPCWSTR value) noexcept override { return SetText(Field::OperatingSurgeon3, value); }
  LPCWSTR GetOperatingSurgeon4() noexcept override { return Text(Field::OperatingSurgeon4); }
  HRESULT SetOperatingSurgeon4(LPCWSTR value) noexcept override { return SetText(Field::OperatingSurgeon4, value); }
  LPCWSTR GetOperatingSurgeon5() noexcept override { return Text(Field::OperatingSurgeon5); }
  HRESULT SetOperatingSurgeon5(LPCWSTR value) noexcept override { return SetText(Field::OperatingSurgeon5, value); }
  LPCWSTR GetAnesthesiologist1() noexcept override { return Text(Field::Anesthesiologist1); }
  HRESULT SetAnesthesiologist1(LPCWSTR value) noexcept override { return SetText(Field::Anesthesiologist1, value); }
  LPCWSTR GetAnesthesiologist2() noexcept override { return Text(Field::Anesthesiologist2); }
  HRESULT SetAnesthesiologist2(LPCWSTR value) noexcept override { return SetText(Field::Anesthesiologist2, value); }
  LPCWSTR GetAnesthesiologist3() noexcept override { return Text(Field::Anesthesiologist3); }
  HRESULT SetAnesthesiologist3(LPCWSTR value) noexcept override { return SetText(Field::Anesthesiologist3, value); }
  LPCWSTR GetAnesthesiologist4() noexcept override { return Text(Field::Anesthesiologist4); }
  HRESULT SetAnesthesiologist4(LPCWSTR value) noexcept override { return SetText(Field::Anesthesiologist4, value); }
  LPCWSTR GetAnesthesiologist5() noexcept override { return Text(Field::Anesthesiologist5); }
  HRESULT SetAnesthesiologist5(LPCWSTR value) noexcept override { return SetText(Field::Anesthesiologist5, value); }
  LPCWSTR GetOperationRoom() noexcept override { return Text(Field::OperationRoom); }
  HRESULT SetOperationRoom(LPCWSTR value) noexcept override { return SetText(Field::OperationRoom, value); }
  LPCWSTR GetRemark1() noexcept override { return Text(Field::Remark1); }
  HRESULT SetRemark1(LPCWSTR value) noexcept override { return SetText(Field::Remark1, value); }
  LPCWSTR GetRemark2() noexcept override { return Text(Field::Remark2); }
  HRESULT SetRemark2(LPCWSTR value) noexcept override { return SetText(Field::Remark2, value); }
  LPCWSTR GetRemark3() noexcept override { return Text(Field::Remark3); }
  HRESULT SetRemark3(LPCWSTR value) noexcept override { return SetText(Field::Remark3, value); }
  LPCWSTR GetRemark4() noexcept override { return Text(Field::Remark4); }
  HRESULT SetRemark4(LPCWSTR value) noexcept override { return SetText(Field::Remark4, value); }
  LPCWSTR GetRemark5() noexcept override { return Text(Field::Remark5); }
  HRESULT SetRemark5(LPCWSTR value) noexcept override { return SetText(Field::Remark5, value); }

  // IClipSearchTexts: the 25 texts above from the patient ID to the fifth
  // remark, in slot order, under one hold of the lock.
  HRESULT VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit, bool* visited) noexcept override;
  // Makes an independent object: later changes to either one do not show in the other.
  HRESULT Clone(IYolClipMedicalInfo** copy) noexcept override;
  // Overwrites the destination value by value through its setters and does not undo them on
  // failure, so a destination whose copy failed should be taken as partly filled.
  HRESULT CopyTo(IYolClipMedicalInfo* destination) noexcept override;

 private:
  // The order matters: it is the order in which VisitSearchTexts offers the texts, and each value
  // is an array index and a bit number. PatientID is slot 0 and Remark5 slot 24. The values must
  // stay consecutive from 0, so none may be given a number of its own that leaves a gap.
  enum class Field {
    PatientID,
    PatientNameKana,
    PatientName,
    Department,
    OrderID,
    DiseaseName,
    SurgicalItem,
    SurgicalSite,
    OperativeProcedure,
    OperatingSurgeon1,
    OperatingSurgeon2,
    OperatingSurgeon3,
    OperatingSurgeon4,
    OperatingSurgeon5,
    Anesthesiologist1,
    Anesthesiologist2,
    Anesthesiologist3,
    Anesthesiologist4,
    Anesthesiologist5,
    OperationRoom,
    Remark1,
    Remark2,
    Remark3,
    Remark4,
    Remark5,
    // Not a text but the number of them, now 25; it sizes texts_ and must stay last. Passing it to
    // Text or SetText would index past the array.
    Count
  };

  // The two methods behind all the text properties. They trust field to be a real slot and do no
  // range check, which holds because the callers pass fixed Field values.
  LPCWSTR Text(Field field) noexcept;
  [[nodiscard]] HRESULT SetText(Field field, LPCWSTR value) noexcept;

  // Guards the sex, the date, the texts and filledTexts_. It has to be re-entrant: Clone holds it
  // while calling CopyTo, which takes it again and then calls getters that take it a third time.
  CCritSec lock_;
  // Bit n is set while texts_[n] is not empty: the keyword filter visits
  // the few filled texts without reading every empty one's memory.
  std::uint32_t filledTexts_ = 0;
  // SetText shifts a 32-bit one by the slot number, which is defined only for slots 0 to 31. With
  // 25 texts there is room for seven more before the mask needs a wider type.
  static_assert(static_cast<std::size_t>(Field::Count) <= 32, "one bit of filledTexts_ for each text");
  // Atomic because it is used outside lock_: a reader gets either the old or the new id, whole.
  std::atomic<LONG> recId_{0};
  LONG sex_ = 0;
  // Empty until SetDateOfBirth succeeds; GetDateOfBirth and CopyTo both test for that, so no
  // special date is needed to mean "unknown".
  std::optional<SYSTEMTIME> dateOfBirth_;
  // Change an entry only through SetText. A text written here directly would leave its bit stale,
  // and the search would then skip it or visit an empty one.
  std::array<std::wstring, static_cast<std::size_t>(Field::Count)> texts_;
};
