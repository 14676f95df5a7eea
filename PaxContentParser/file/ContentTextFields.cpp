/*
 * Lists element names beside pointers to the getter and setter of the model property each one
 * carries, so that one loop can handle a whole group of properties. The tables are compile-time
 * constants, and the four functions at the end hand them out as spans. A span points into static
 * storage and may be kept for the life of the program. The order of the rows is part of the file
 * format, so moving a row moves an element.
 */
#include "PaxContentParser/file/ContentTextFields.h"

namespace {

using Medical = IHdpMedicalInfo;
using Dicom = IHdpDicomInfo;
using Step = IHdpDicomScheduledProcedureStepSequence;

// The getters all share one type, and so do the setters, so a row that pairs one property's getter
// with another's setter still compiles. Check all three entries of a row when adding or copying
// one.
constexpr ContentTextField<Medical> kMedicalBeforeSex[] = {
    {L"patientID", &Medical::GetPatientID, &Medical::SetPatientID},
    {L"patientNameKana", &Medical::GetPatientNameKana, &Medical::SetPatientNameKana},
    {L"patientName", &Medical::GetPatientName, &Medical::SetPatientName},
};

// Sex and date of birth have no row in either medical table, so the code walking them must handle
// those two between the walks.
constexpr ContentTextField<Medical> kMedicalAfterDateOfBirth[] = {
    {L"department", &Medical::GetDepartment, &Medical::SetDepartment},
    {L"orderID", &Medical::GetOrderID, &Medical::SetOrderID},
    {L"diseaseName", &Medical::GetDiseaseName, &Medical::SetDiseaseName},
    {L"surgicalItem", &Medical::GetSurgicalItem, &Medical::SetSurgicalItem},
    {L"surgicalSite", &Medical::GetSurgicalSite, &Medical::SetSurgicalSite},
    {L"operativeProcedure", &Medical::GetOperativeProcedure, &Medical::SetOperativeProcedure},
};

// Birth date, sex and weight pass through as plain strings like the rest; the table neither parses
// nor checks them. PatientName and PatientID differ from the medical patientName and patientID in
// case, which XML names respect, and belong to another object.
constexpr ContentTextField<Dicom> kDicom[] = {
    {L"RequestedProcedureID", &Dicom::GetRequestedProcedureID, &Dicom::SetRequestedProcedureID},
    {L"RequestedProcedureDescription", &Dicom::GetRequestedProcedureDescription,
     &Dicom::SetRequestedProcedureDescription},
    {L"StudyInstanceUID", &Dicom::GetStudyInstanceUID, &Dicom::SetStudyInstanceUID},
    {L"AccessionNumber", &Dicom::GetAccessionNumber, &Dicom::SetAccessionNumber},
    {L"RequestingPhysician", &Dicom::GetRequestingPhysician, &Dicom::SetRequestingPhysician},
    {L"ReferringPhysicianName", &Dicom::GetReferringPhysicianName, &Dicom::SetReferringPhysicianName},
    {L"PatientName", &Dicom::GetPatientName, &Dicom::SetPatientName},
    {L"PatientID", &Dicom::GetPatientID, &Dicom::SetPatientID},
    {L"PatientBirthDate", &Dicom::GetPatientBirthDate, &Dicom::SetPatientBirthDate},
    {L"PatientSex", &Dicom::GetPatientSex, &Dicom::SetPatientSex},
    {L"PatientWeight", &Dicom::GetPatientWeight, &Dicom::SetPatientWeight},
    {L"PatientState", &Dicom::GetPatientState, &Dicom::SetPatientState},
    {L"PregnancyStatus", &Dicom::GetPregnancyStatus, &Dicom::SetPregnancyStatus},
    {L"MedicalAlerts", &Dicom::GetMedicalAlerts, &Dicom::SetMedicalAlerts},
    {L"Allergies", &Dicom::GetAllergies, &Dicom::SetAllergies},
    {L"SpecialNeeds", &Dicom::GetSpecialNeeds, &Dicom::SetSpecialNeeds},
};

// These rows need a table of their own because their member pointers belong to the step interface
// and cannot be called on an IHdpDicomInfo.
constexpr ContentTextField<Step> kStep[] = {
    {L"ScheduledStationAETitle", &Step::GetScheduledStationAETitle, &Step::SetScheduledStationAETitle},
    {L"ScheduledProcedureStepStartDate", &Step::GetScheduledProcedureStepStartDate,
     &Step::SetScheduledProcedureStepStartDate},
    {L"ScheduledProcedureStepStartTime", &Step::GetScheduledProcedureStepStartTime,
     &Step::SetScheduledProcedureStepStartTime},
    {L"Modality", &Step::GetModality, &Step::SetModality},
    {L"ScheduledPerformingPhysicianName", &Step::GetScheduledPerformingPhysicianName,
     &Step::SetScheduledPerformingPhysicianName},
    {L"ScheduledProcedureStepDescription", &Step::GetScheduledProcedureStepDescription,
     &Step::SetScheduledProcedureStepDescription},
    {L"ScheduledStationName", &Step::GetScheduledStationName, &Step::SetScheduledStationName},
    {L"ScheduledProcedureStepLocation", &Step::GetScheduledProcedureStepLocation,
     &Step::SetScheduledProcedureStepLocation},
    {L"ScheduledProcedureStepID", &Step::GetScheduledProcedureStepID, &Step::SetScheduledProcedureStepID},
};

}  // namespace

// Each span takes its length from the array, so a new row reaches the callers without a count to
// update.
std::span<const ContentTextField<Medical>> MedicalTextFieldsBeforeSex() { return kMedicalBeforeSex; }
std::span<const ContentTextField<Medical>> MedicalTextFieldsAfterDateOfBirth() { return kMedicalAfterDateOfBirth; }
std::span<const ContentTextField<Dicom>> DicomTextFields() { return kDicom; }
std::span<const ContentTextField<Step>> DicomStepTextFields() { return kStep; }
