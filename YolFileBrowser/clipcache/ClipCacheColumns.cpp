/*
 * Ties the text columns of the medical and DICOM tables to the getters and setters of their
 * records, and builds the matching INSERT statements. Three constant arrays hold the pairs, and
 * the span functions hand them out without copying. InsertSql walks the same arrays, so the order
 * of the entries decides both the column list and the parameter numbers. Code that binds values
 * must therefore give the leading number columns first and then follow the span in order. Moving,
 * adding or removing an entry changes the statement and the spans together.
 */
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"

#include <initializer_list>

namespace {

using M = IYolClipMedicalInfo;
using D = IYolClipDicomInfo;
using S = IYolClipDicomScheduledProcedureStepSequence;

// ClipId and RecID take parameters 1 and 2, so PatientID is parameter 3 and Remark5, the 27th
// entry, is 29. Sex and DateOfBirth have null accessors, so a caller must check kind before
// calling through get or set. The names must match the CREATE TABLE text of t_medical3 letter for
// letter, including OperativeProcsedure; correcting the spelling here alone would make the INSERT
// fail.
constexpr MedicalColumn kMedical[] = {
    {"PatientID", MedicalColumn::Kind::Text, &M::GetPatientID, &M::SetPatientID},
    {"PatientNameKana", MedicalColumn::Kind::Text, &M::GetPatientNameKana, &M::SetPatientNameKana},
    {"PatientName", MedicalColumn::Kind::Text, &M::GetPatientName, &M::SetPatientName},
    {"Sex", MedicalColumn::Kind::Sex, nullptr, nullptr},
    {"DateOfBirth", MedicalColumn::Kind::Date, nullptr, nullptr},
    {"Department", MedicalColumn::Kind::Text, &M::GetDepartment, &M::SetDepartment},
    {"OrderID", MedicalColumn::Kind::Text, &M::GetOrderID, &M::SetOrderID},
    {"DiseaseName", MedicalColumn::Kind::Text, &M::GetDiseaseName, &M::SetDiseaseName},
    {"SurgicalItem", MedicalColumn::Kind::Text, &M::GetSurgicalItem, &M::SetSurgicalItem},
    {"SurgicalSite", MedicalColumn::Kind::Text, &M::GetSurgicalSite, &M::SetSurgicalSite},
    {"OperativeProcsedure", MedicalColumn::Kind::Text, &M::GetOperativeProcedure, &M::SetOperativeProcedure},
    {"OperatingSurgeon1", MedicalColumn::Kind::Text, &M::GetOperatingSurgeon1, &M::SetOperatingSurgeon1},
    {"OperatingSurgeon2", MedicalColumn::Kind::Text, &M::GetOperatingSurgeon2, &M::SetOperatingSurgeon2},
    {"OperatingSurgeon3", MedicalColumn::Kind::Text, &M::GetOperatingSurgeon3, &M::SetOperatingSurgeon3},
    {"OperatingSurgeon4", MedicalColumn::Kind::Text, &M::GetOperatingSurgeon4, &M::SetOperatingSurgeon4},
    {"OperatingSurgeon5", MedicalColumn::Kind::Text, &M::GetOperatingSurgeon5, &M::SetOperatingSurgeon5},
    {"Anesthesiologist1", MedicalColumn::Kind::Text, &M::GetAnesthesiologist1, &M::SetAnesthesiologist1},
    {"Anesthesiologist2", MedicalColumn::Kind::Text, &M::GetAnesthesiologist2, &M::SetAnesthesiologist2},
    {"Anesthesiologist3", MedicalColumn::Kind::Text, &M::GetAnesthesiologist3, &M::SetAnesthesiologist3},
    {"Anesthesiologist4", MedicalColumn::Kind::Text, &M::GetAnesthesiologist4, &M::SetAnesthesiologist4},
    {"Anesthesiologist5", MedicalColumn::Kind::Text, &M::GetAnesthesiologist5, &M::SetAnesthesiologist5},
    {"OperationRoom", MedicalColumn::Kind::Text, &M::GetOperationRoom, &M::SetOperationRoom},
    {"Remark1", MedicalColumn::Kind::Text, &M::GetRemark1, &M::SetRemark1},
    {"Remark2", MedicalColumn::Kind::Text, &M::GetRemark2, &M::SetRemark2},
    {"Remark3", MedicalColumn::Kind::Text, &M::GetRemark3, &M::SetRemark3},
    {"Remark4", MedicalColumn::Kind::Text, &M::GetRemark4, &M::SetRemark4},
    {"Remark5", MedicalColumn::Kind::Text, &M::GetRemark5, &M::SetRemark5},
};

// Each entry is plain text with both accessors present, so no kind is needed and a loop can call
// get and set directly. After ClipId as parameter 1, RequestedProcedureID is parameter 2 and
// SpecialNeeds, the 16th entry, is 17. PatientName and PatientID also occur in the medical array,
// but here they belong to t_dicom and a different record.
constexpr DicomTextColumn<D> kDicom[] = {
    {"RequestedProcedureID", &D::GetRequestedProcedureID, &D::SetRequestedProcedureID},
    {"RequestedProcedureDescription", &D::GetRequestedProcedureDescription, &D::SetRequestedProcedureDescription},
    {"StudyInstanceUID", &D::GetStudyInstanceUID, &D::SetStudyInstanceUID},
    {"AccessionNumber", &D::GetAccessionNumber, &D::SetAccessionNumber},
    {"RequestingPhysician", &D::GetRequestingPhysician, &D::SetRequestingPhysician},
    {"ReferringPhysicianName", &D::GetReferringPhysicianName, &D::SetReferringPhysicianName},
    {"PatientName", &D::GetPatientName, &D::SetPatientName},
    {"PatientID", &D::GetPatientID, &D::SetPatientID},
    {"PatientBirthDate", &D::GetPatientBirthDate, &D::SetPatientBirthDate},
    {"PatientSex", &D::GetPatientSex, &D::SetPatientSex},
    {"PatientWeight", &D::GetPatientWeight, &D::SetPatientWeight},
    {"PatientState", &D::GetPatientState, &D::SetPatientState},
    {"PregnancyStatus", &D::GetPregnancyStatus, &D::SetPregnancyStatus},
    {"MedicalAlerts", &D::GetMedicalAlerts, &D::SetMedicalAlerts},
    {"Allergies", &D::GetAllergies, &D::SetAllergies},
    {"SpecialNeeds", &D::GetSpecialNeeds, &D::SetSpecialNeeds},
};

// Here two number columns lead, ClipId and SequenceIndex, so ScheduledStationAETitle is parameter
// 3 and ScheduledProcedureStepID, the ninth entry, is 11.
constexpr DicomTextColumn<S> kDicomSteps[] = {
    {"ScheduledStationAETitle", &S::GetScheduledStationAETitle, &S::SetScheduledStationAETitle},
    {"ScheduledProcedureStepStartDate", &S::GetScheduledProcedureStepStartDate, &S::SetScheduledProcedureStepStartDate},
    {"ScheduledProcedureStepStartTime", &S::GetScheduledProcedureStepStartTime, &S::SetScheduledProcedureStepStartTime},
    {"Modality", &S::GetModality, &S::SetModality},
    {"ScheduledPerformingPhysicianName", &S::GetScheduledPerformingPhysicianName,
     &S::SetScheduledPerformingPhysicianName},
    {"ScheduledProcedureStepDescription", &S::GetScheduledProcedureStepDescription,
     &S::SetScheduledProcedureStepDescription},
    {"ScheduledStationName", &S::GetScheduledStationName, &S::SetScheduledStationName},
    {"ScheduledProcedureStepLocation", &S::GetScheduledProcedureStepLocation, &S::SetScheduledProcedureStepLocation},
    {"ScheduledProcedureStepID", &S::GetScheduledProcedureStepID, &S::SetScheduledProcedureStepID},
};

// Accepts any range whose items have a name. A table t with the leading name ClipId and the
// columns A and B gives "INSERT INTO t (ClipId, A, B) VALUES (?,?,?);". Names are pasted into the
// SQL unquoted, so they must be constants from the code; values travel only through the
// placeholders.
template <typename Columns>
std::string InsertSql(const char* table, std::initializer_list<const char*> leading, const Columns& columns) {
  std::string names;
  std::string values;
  // Adds one name and one placeholder together, so their counts cannot drift apart. An empty
  // string marks the first entry, which gets no separator.
  auto add = [&](const char* name) {
    names += names.empty() ? "" : ", ";
    names += name;
    values += values.empty() ? "?" : ",?";
  };
  for (const char* name : leading) add(name);
  for (const auto& column : columns) add(column.name);
  return std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + values + ");";
}

}  // namespace

// The spans view arrays with static storage, so they stay valid for the whole run of the program
// and callers may keep them.
std::span<const MedicalColumn> MedicalColumns() { return kMedical; }
std::span<const DicomTextColumn<D>> DicomColumns() { return kDicom; }
std::span<const DicomTextColumn<S>> DicomStepColumns() { return kDicomSteps; }

// Each call builds its string anew; a loop over many rows does better to prepare the statement
// once. This one has 29 placeholders, the t_dicom insert 17 and the step insert 11.
std::string MedicalInsertSql() { return InsertSql("t_medical3", {"ClipId", "RecID"}, kMedical); }
std::string DicomInsertSql() { return InsertSql("t_dicom", {"ClipId"}, kDicom); }
std::string DicomStepInsertSql() {
  return InsertSql("t_dicom_scheduled_procedure_step_sequence", {"ClipId", "SequenceIndex"}, kDicomSteps);
}
