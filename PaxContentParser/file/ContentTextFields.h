#pragma once
// The protected text elements of the medical and DICOM information, in the
// order the file holds them, with the model property each carries. The
// reader and the writer both walk these tables.

#include <span>

#include "HdpContentMedical.h"

template <typename Holder>
struct ContentTextField {
  const wchar_t* name;
  HRESULT (Holder::*get)(LPCWSTR*);
  HRESULT (Holder::*set)(LPCWSTR);
};

// The medical texts before `sex` and those after `dateOfBirth`; the
// operation room follows the two name lists.
std::span<const ContentTextField<IHdpMedicalInfo>> MedicalTextFieldsBeforeSex();
std::span<const ContentTextField<IHdpMedicalInfo>> MedicalTextFieldsAfterDateOfBirth();
std::span<const ContentTextField<IHdpDicomInfo>> DicomTextFields();
std::span<const ContentTextField<IHdpDicomScheduledProcedureStepSequence>> DicomStepTextFields();
