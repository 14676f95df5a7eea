/*
 * Keeps the clip cache's schema as one constant list of steps and hands it out as a read-only
 * span; no SQL runs here. Group 0 covers catalogs, clips, copies, tags and channel movies, group 1
 * chapters, in/out ranges and medical records, and group 2 the DICOM tables. The CREATE statements
 * use IF NOT EXISTS, so walking the list again over a complete file changes nothing. Tables that
 * gained columns are created in their short form and then altered, which brings a new file and an
 * older one to the same set of columns.
 */
#include "YolFileBrowser/clipcache/ClipCacheSchema.h"

namespace {

using Kind = ClipCacheSchemaStep::Kind;

// A table must come before its indexes and ALTERs, and before the migration that fills it. A new
// column belongs in a new ALTER: CREATE TABLE IF NOT EXISTS skips a table that exists, so a column
// added to its text would reach new files only. SQLite refuses to add a NOT NULL column without a
// non-null default, hence the -1 of FileSize and the 0 of StateCheckSum. The quoted '65536' is
// stored as a number through the column's INTEGER affinity. Odd spellings such as OutOut or
// Reserverd1 are names in existing files and must stay.
constexpr ClipCacheSchemaStep kSteps[] = {
    {Kind::Create, 0,
     "CREATE TABLE IF NOT EXISTS t_catalog_id (CatalogId INTEGER PRIMARY KEY AUTOINCREMENT, CatalogGuid TEXT UNIQUE);",
     L"create table t_catalog_id"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_catalog_id_catalogguid ON t_catalog_id(CatalogGuid);",
     L"create index i_catalog_id_catalogguid"},
    {Kind::Create, 0, "CREATE TABLE IF NOT EXISTS t_clip_cache (CatalogId INTEGER, ClipId INTEGER);",
     L"create table t_clip_cache"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_clip_cache_catalogid ON t_clip_cache(CatalogId);",
     L"create index i_clip_cache_catalogid"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_clip_cache_clipid ON t_clip_cache(ClipId);",
     L"create index i_clip_cache_clipid"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_clip_cache_catalogid_clipid ON t_clip_cache(CatalogId, ClipId);",
     L"create index i_clip_cache_catalogid_clipid"},
    {Kind::Create, 0,
     "CREATE TABLE IF NOT EXISTS t_clip (ClipId INTEGER PRIMARY KEY AUTOINCREMENT, CheckSum INTEGER, "
     "ProjectPath TEXT, ProjectAssociationFolder TEXT, Title TEXT, Duration INTEGER, InTime INTEGER, "
     "OutOut INTEGER, RecordDate TEXT, ClipValid INTEGER, Label INTEGER, SpecialLabel INTEGER, "
     "RegisterDate TEXT, PosterFrame INTEGER, KeyFilePath TEXT, SingleThumbnail TEXT, MultipleThumbnail TEXT, "
     "Comment TEXT, Reserverd1 TEXT, Reserverd2 TEXT);",
     L"create table t_clip"},
    {Kind::Create, 0, "CREATE UNIQUE INDEX IF NOT EXISTS i_clip_clipid ON t_clip(ClipId);",
     L"create index i_clip_clipid"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_clip_checksum ON t_clip(CheckSum);",
     L"create index i_clip_checksum"},
    {Kind::Alter, 0, "ALTER TABLE t_clip ADD COLUMN ClipCaps INTEGER", nullptr},
    {Kind::Alter, 0, "ALTER TABLE t_clip ADD COLUMN ClipType INTEGER DEFAULT '65536'", nullptr},
    {Kind::Alter, 0, "ALTER TABLE t_clip ADD COLUMN FileSize INTEGER NOT NULL DEFAULT -1", nullptr},
    {Kind::Alter, 0, "ALTER TABLE t_clip ADD COLUMN StateCheckSum INTEGER NOT NULL DEFAULT 0", nullptr},
    {Kind::Create, 0, "CREATE TABLE IF NOT EXISTS t_clipcopy (ClipId INTEGER, CopyPath TEXT);",
     L"create table t_clipcopy"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_clipcopy_clipid ON t_clipcopy(ClipId);",
     L"create index i_clipcopy_clipid"},
    {Kind::Create, 0,
     "CREATE TABLE IF NOT EXISTS t_tagtext (ClipId INTEGER NOT NULL, TagType INTEGER NOT NULL, TagText TEXT NOT NULL);",
     L"create table t_tagtext"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_tagtext_clipid ON t_tagtext(ClipId);",
     L"create index i_tagtext_clipid"},
    {Kind::Create, 0,
     "CREATE TABLE IF NOT EXISTS t_channel_movie (ClipId INTEGER NOT NULL, Channel INTEGER NOT NULL DEFAULT 0, "
     "MovieIndex INTEGER NOT NULL DEFAULT 0, MoviePath TEXT NOT NULL, MovieDuration INTEGER NOT NULL DEFAULT 0);",
     L"create table t_channel_movie"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_channel_movie_clipid ON t_channel_movie(ClipId);",
     L"create index i_channel_movie_clipid"},
    {Kind::Create, 0, "CREATE INDEX IF NOT EXISTS i_channel_movie_movieindex ON t_channel_movie(MovieIndex);",
     L"create index i_channel_movie_movieindex"},
    {Kind::MigrateMovie, 0, nullptr, nullptr},
    {Kind::Create, 1,
     "CREATE TABLE IF NOT EXISTS t_chapter (ClipId INTEGER, Type INTEGER, Time INTEGER, StillPath TEXT);",
     L"create table t_chapter"},
    {Kind::Create, 1, "CREATE INDEX IF NOT EXISTS i_chapter_clipid ON t_chapter(ClipId);",
     L"create index i_chapter_clipid"},
    {Kind::Alter, 1, "ALTER TABLE t_chapter ADD COLUMN Channel INTEGER DEFAULT 0", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_chapter ADD COLUMN Time27MHzFromRecordStart INTEGER DEFAULT -1", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_chapter ADD COLUMN UserComment TEXT", nullptr},
    {Kind::Create, 1, "CREATE TABLE IF NOT EXISTS t_inout (ClipId INTEGER, InTime INTEGER, OutTime INTEGER);",
     L"create table t_inout"},
    {Kind::Create, 1, "CREATE INDEX IF NOT EXISTS i_inout_clipid ON t_inout(ClipId);", L"create index i_inout_clipid"},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN InStillPath TEXT", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN OutStillPath TEXT", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN TrackId INTEGER DEFAULT -1", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN In27MHzFromRecordStart INTEGER DEFAULT -1", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN Out27MHzFromRecordStart INTEGER DEFAULT -1", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN PresetNo INTEGER DEFAULT 0", nullptr},
    {Kind::Alter, 1, "ALTER TABLE t_inout ADD COLUMN OverlayParam TEXT DEFAULT ''", nullptr},
    {Kind::Create, 1,
     "CREATE TABLE IF NOT EXISTS t_medical3 (ClipId INTEGER, RecID INTEGER, PatientID TEXT, PatientNameKana TEXT, "
     "PatientName TEXT, Sex TEXT, DateOfBirth TEXT, Department TEXT, OrderID TEXT, DiseaseName TEXT, "
     "SurgicalItem TEXT, SurgicalSite TEXT, OperativeProcsedure TEXT, OperatingSurgeon1 TEXT, "
     "OperatingSurgeon2 TEXT, OperatingSurgeon3 TEXT, OperatingSurgeon4 TEXT, OperatingSurgeon5 TEXT, "
     "Anesthesiologist1 TEXT, Anesthesiologist2 TEXT, Anesthesiologist3 TEXT, Anesthesiologist4 TEXT, "
     "Anesthesiologist5 TEXT, OperationRoom TEXT, Remark1 TEXT, Remark2 TEXT, Remark3 TEXT, Remark4 TEXT, "
     "Remark5 TEXT);",
     L"create table t_medical3"},
    {Kind::Create, 1, "CREATE INDEX IF NOT EXISTS i_medical_clipid ON t_medical3(ClipId);",
     L"create index i_medical_clipid"},
    {Kind::MigrateMedical, 1, nullptr, nullptr},
    {Kind::Create, 2,
     "CREATE TABLE IF NOT EXISTS t_dicom (ClipId INTEGER, RequestedProcedureID TEXT, "
     "RequestedProcedureDescription TEXT, StudyInstanceUID TEXT, AccessionNumber TEXT, RequestingPhysician TEXT, "
     "ReferringPhysicianName TEXT, PatientName TEXT, PatientID TEXT, PatientBirthDate TEXT, PatientSex TEXT, "
     "PatientWeight TEXT, PatientState TEXT, PregnancyStatus TEXT, MedicalAlerts TEXT, Allergies TEXT, "
     "SpecialNeeds TEXT);",
     L"create table t_dicom"},
    {Kind::Create, 2, "CREATE INDEX IF NOT EXISTS i_dicom_clipid ON t_dicom(ClipId);", L"create index i_dicom_clipid"},
    {Kind::Create, 2,
     "CREATE TABLE IF NOT EXISTS t_dicom_scheduled_procedure_step_sequence (ClipId INTEGER, SequenceIndex INTEGER, "
     "ScheduledStationAETitle TEXT, ScheduledProcedureStepStartDate TEXT, ScheduledProcedureStepStartTime TEXT, "
     "Modality TEXT, ScheduledPerformingPhysicianName TEXT, ScheduledProcedureStepDescription TEXT, "
     "ScheduledStationName TEXT, ScheduledProcedureStepLocation TEXT, ScheduledProcedureStepID TEXT);",
     L"create table t_dicom_scheduled_procedure_step_sequence"},
    {Kind::Create, 2,
     "CREATE INDEX IF NOT EXISTS i_dicom_scheduled_procedure_step_sequence_clipid ON "
     "t_dicom_scheduled_procedure_step_sequence(ClipId);",
     L"create index i_dicom_scheduled_procedure_step_sequence_clipid"},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run. Its order is the order to
// run in, with groups rising from 0 to 2 and never going back; if creating t_chapter in group 1
// fails, the DICOM tables of group 2 are not to be tried. The migration entries have a null sql,
// so the caller must look at kind before passing sql to SQLite. ALTER entries have a null what,
// which must not reach a log format as a string.
std::span<const ClipCacheSchemaStep> ClipCacheSchemaSteps() { return kSteps; }
