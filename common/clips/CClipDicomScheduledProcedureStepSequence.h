/*
 * Declares the object for one procedure step: nine texts in an array, guarded by one lock. The
 * named methods choose a Field and leave the work to Text() and SetText(). Copies go through the
 * interface methods, so a text added here also needs a row in the table that CopyTo() walks.
 */
#pragma once
// One scheduled procedure step of a clip's DICOM information, behind
// IYolClipDicomScheduledProcedureStepSequence.

#include <array>
#include <string>

#include "YolClipDicomInfo.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

// Makes an empty step that belongs to no list; the result must be looked at before the item is
// used.
[[nodiscard]] HRESULT CreateClipDicomScheduledProcedureStepSequence(
    IYolClipDicomScheduledProcedureStepSequence** item) noexcept;

// The lock belongs to the single step. Whoever lists the step guards the list, and two lists may
// hold the same object.
class CClipDicomScheduledProcedureStepSequence
    : public platform::ComObject<IYolClipDicomScheduledProcedureStepSequence> {
 public:
  CClipDicomScheduledProcedureStepSequence() = default;

  // As with the other getters here, the pointer is valid until the same text is set again; a text
  // not yet set reads as empty, not null.
  LPCWSTR GetScheduledStationAETitle() noexcept override { return Text(Field::ScheduledStationAETitle); }
  // The setters store the text as given, with no check of its form, and take null as empty.
  HRESULT SetScheduledStationAETitle(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledStationAETitle, value);
  }
  LPCWSTR GetScheduledProcedureStepStartDate() noexcept override {
    return Text(Field::ScheduledProcedureStepStartDate);
  }
  HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledProcedureStepStartDate, value);
  }
  LPCWSTR GetScheduledProcedureStepStartTime() noexcept override {
    return Text(Field::ScheduledProcedureStepStartTime);
  }
  HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledProcedureStepStartTime, value);
  }
  LPCWSTR GetModality() noexcept override { return Text(Field::Modality); }
  HRESULT SetModality(LPCWSTR value) noexcept override { return SetText(Field::Modality, value); }
  LPCWSTR GetScheduledPerformingPhysicianName() noexcept override {
    return Text(Field::ScheduledPerformingPhysicianName);
  }
  HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledPerformingPhysicianName, value);
  }
  LPCWSTR GetScheduledProcedureStepDescription() noexcept override {
    return Text(Field::ScheduledProcedureStepDescription);
  }
  HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledProcedureStepDescription, value);
  }
  LPCWSTR GetScheduledStationName() noexcept override { return Text(Field::ScheduledStationName); }
  HRESULT SetScheduledStationName(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledStationName, value);
  }
  LPCWSTR GetScheduledProcedureStepLocation() noexcept override { return Text(Field::ScheduledProcedureStepLocation); }
  HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledProcedureStepLocation, value);
  }
  LPCWSTR GetScheduledProcedureStepID() noexcept override { return Text(Field::ScheduledProcedureStepID); }
  HRESULT SetScheduledProcedureStepID(LPCWSTR value) noexcept override {
    return SetText(Field::ScheduledProcedureStepID, value);
  }
  HRESULT Clone(IYolClipDicomScheduledProcedureStepSequence** copy) noexcept override;
  // Overwrites all nine texts of the destination, also with empty ones.
  HRESULT CopyTo(IYolClipDicomScheduledProcedureStepSequence* destination) noexcept override;

 private:
  // Used as array indexes, so the values run from 0 without gaps.
  enum class Field {
    ScheduledStationAETitle,
    ScheduledProcedureStepStartDate,
    ScheduledProcedureStepStartTime,
    Modality,
    ScheduledPerformingPhysicianName,
    ScheduledProcedureStepDescription,
    ScheduledStationName,
    ScheduledProcedureStepLocation,
    ScheduledProcedureStepID,
    // Must stay last: the nine texts are 0 to 8, which makes this 9, the length of texts_.
    Count
  };

  LPCWSTR Text(Field field) noexcept;
  [[nodiscard]] HRESULT SetText(Field field, LPCWSTR value) noexcept;

  // Has to be re-entrant, because copying holds it while the getters take it again.
  CCritSec lock_;
  std::array<std::wstring, static_cast<std::size_t>(Field::Count)> texts_;
};
