#pragma once
// The enciphered columns of the clip cache with the fields of the records
// they hold, in table order after the leading number columns, so that
// writing, reading and migrating walk one list.

#include <span>
#include <string>

#include "YolClipDicomInfo.h"
#include "YolClipMedicalInfo.h"

struct MedicalColumn {
  // Sex is the decimal text of the code and DateOfBirth a date text; the
  // others are the fields' texts.
  enum class Kind { Text, Sex, Date };
  const char* name;
  Kind kind;
  LPCWSTR (IYolClipMedicalInfo::*get)();
  HRESULT (IYolClipMedicalInfo::*set)(LPCWSTR);
};

template <typename Record>
struct DicomTextColumn {
  const char* name;
  LPCWSTR (Record::*get)();
  HRESULT (Record::*set)(LPCWSTR);
};

// The 27 columns of t_medical3 after ClipId and RecID.
std::span<const MedicalColumn> MedicalColumns();
// The 16 columns of t_dicom after ClipId.
std::span<const DicomTextColumn<IYolClipDicomInfo>> DicomColumns();
// The 9 columns of t_dicom_scheduled_procedure_step_sequence after ClipId
// and SequenceIndex.
std::span<const DicomTextColumn<IYolClipDicomScheduledProcedureStepSequence>> DicomStepColumns();

// The inserts of a chapter and of an in/out range, as registration and the
// field updates write them.
inline constexpr char kChapterInsertSql[] =
    "INSERT INTO t_chapter (ClipId, Type, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment) "
    "VALUES (?,?,?,?,?,?,?);";
inline constexpr char kInOutInsertSql[] =
    "INSERT INTO t_inout (ClipId, InTime, OutTime, In27MHzFromRecordStart, Out27MHzFromRecordStart, InStillPath, "
    "OutStillPath, TrackId, PresetNo, OverlayParam) VALUES (?,?,?,?,?,?,?,?,?,?);";

// The inserts that name every column of t_medical3, t_dicom and
// t_dicom_scheduled_procedure_step_sequence in table order.
std::string MedicalInsertSql();
std::string DicomInsertSql();
std::string DicomStepInsertSql();
