#pragma once
// The SQL side of the clip cache "ClipCache.sqlite3": its schema and the
// migrations of older files, the registration of clips for a preset, their
// loading, deletion and field updates. The connection belongs to the
// caller, which wraps every call in one transaction and serialises the
// calls; the object has no lock. Operations whose statements belong together
// report a failed statement, so the caller can roll the whole call back.
//
// Patient data: the medical and DICOM texts are stored enciphered, each
// non-empty text separately, with the password cipher the object makes in
// CreateTables. Without a cipher no such row is written, so no patient text
// reaches the file in the clear.

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/clipcache/ClipCacheStatementCache.h"
#include "YolFileBrowser/clipcache/ClipDetailBatches.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/store/SqliteStatement.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

using ClipInfoList = std::vector<platform::ComPtr<IYolClipInfo>>;
using CatalogInfoList = std::vector<platform::ComPtr<IYolCatalogInfo>>;
// Presets by their number in the cache.
using CatalogIdMap = std::map<INT, platform::ComPtr<IYolCatalogInfo>>;

class CClipDatabaseImpl {
 public:
  // The legacy tables the migrations read and then drop.
  enum class LegacyTable { Movie, Medical2 };

  // db is not owned; log may be null. Registers the clip-path collation on
  // the connection.
  CClipDatabaseImpl(sqlite3* db, IJovLogWriter* log);
  CClipDatabaseImpl(const CClipDatabaseImpl&) = delete;
  CClipDatabaseImpl& operator=(const CClipDatabaseImpl&) = delete;

  // Creates or upgrades the schema and migrates the legacy tables, each
  // migration as one savepoint with the drop of its legacy table. Failures
  // are logged; always S_OK.
  [[nodiscard]] HRESULT CreateTables();

  // Stores the valid clips of the list: stored ones (same identity) have
  // their duration, file size, validity and type refreshed and missing copy
  // and movie paths added; new ones are inserted with all their rows.
  // clipIds receives the numbers of the stored clips, then of the new ones,
  // in input order. A clip whose lookup failed is neither stored nor
  // reported, and so is a new clip one of whose rows could not be inserted
  // (what it wrote is deleted again). E_FAIL when a valid clip was left out
  // that way or a stored clip's refreshed row could not be written.
  [[nodiscard]] HRESULT RegisterClipInfo(const ClipInfoList& clips, std::vector<INT>& clipIds);
  // Whether registration stores the clip: one marked not valid it leaves out.
  [[nodiscard]] static bool IsStorable(IYolClipInfo* clip);
  // Makes the links of the preset match clipIds: adds the missing links
  // and, unless addOnly, removes the others and deletes the clips no preset
  // links any more. E_FAIL when a statement does not prepare, the present
  // links cannot be read (nothing is written then) or a deletion failed.
  [[nodiscard]] HRESULT UpdateClipCache(INT catalogId, const std::vector<INT>& clipIds, bool addOnly);
  // Gives the preset a number unless it has one; S_OK.
  [[nodiscard]] HRESULT RegisterCatalogId(const GUID& guid);
  // S_OK with the preset's number; E_FAIL when the GUID is not registered
  // or the lookup failed.
  [[nodiscard]] HRESULT GetCatalogId(const GUID& guid, INT* catalogId);
  // The number of the stored clip of the same identity (the lowest when a
  // file holds several): S_OK, S_FALSE when none is stored, E_FAIL when the
  // lookup failed (so the caller does not take a busy file for "not stored").
  [[nodiscard]] HRESULT FindClipId(IYolClipInfo* clip, INT* clipId);
  // Deletes those of the clips that no preset links any more. A clip whose
  // links could not be read is kept. E_FAIL when a statement failed.
  [[nodiscard]] HRESULT CleanDeleteClip(const std::vector<INT>& clipIds);

  // Deletion (every result E_FAIL when a statement failed, so that the
  // caller can undo the whole call).
  // Deletes the stored clips of the same identity as the listed ones from
  // every table, with every preset's links to them. E_FAIL, deleting
  // nothing, when the preset is not registered.
  [[nodiscard]] HRESULT DeleteClipInfoList(const GUID& guid, const ClipInfoList& clips);
  // Removes the preset's number and links, and the clips that only it
  // linked; S_FALSE when the preset is not registered.
  [[nodiscard]] HRESULT DeleteCatalogId(const GUID& guid);

  // Field updates. A clip not stored yet is registered whole, linked to no
  // preset; a clip whose lookup failed is left alone.
  enum class LabelWord { Label, SpecialLabel };
  // Sets (set non-zero) or clears the mask's bits of the stored word of
  // each clip and gives the clip the new word.
  [[nodiscard]] HRESULT UpdateClipLabel(const ClipInfoList& clips, BOOL set, DWORD mask, LabelWord which);
  [[nodiscard]] HRESULT UpdateTitle(const ClipInfoList& clips);
  [[nodiscard]] HRESULT UpdateComment(const ClipInfoList& clips);
  // Writes both paths when either differs from the stored one (letter
  // case counts).
  [[nodiscard]] HRESULT UpdataThumbnailFilePath(IYolClipInfo* clip);
  [[nodiscard]] HRESULT UpdatePosterFrame(IYolClipInfo* clip);
  // Bring the stored user and scene chapters, or the user in/out ranges,
  // to the clip's state: a stored row equal in every field to a wanted one
  // stays, the others are deleted by row, the wanted ones left inserted.
  [[nodiscard]] HRESULT UpdateClipChapter(IYolClipInfo* clip);
  [[nodiscard]] HRESULT UpdateClipInOut(IYolClipInfo* clip);

  // The numbers of those presets whose GUID is registered; E_FAIL when none.
  [[nodiscard]] HRESULT CreateCatalogInfoIdList(const CatalogInfoList& presets, CatalogIdMap& catalogIds);
  // Appends the clips linked to the presets, each once, with all their
  // stored rows. S_OK; whatever could be read is loaded, except that the
  // list ends before a clip whose record cannot be made, or finds no memory
  // for one of the clip's own values. Without a reader,
  // every row is read now, and rows that find no memory fail the load
  // (E_OUTOFMEMORY) with no clip appended; with one, only the clips' own
  // rows, and the rows of the other tables (ClipDeferredDetails.h) through
  // the reader when a clip is first asked for them (a batch whose reader
  // fails is read again when next asked).
  [[nodiscard]] HRESULT GetClipInfoList(const CatalogIdMap& catalogIds, ClipInfoList& clips,
                                        const ClipDetailBatches::Reader& deferTo = {});
  // Reads the details of the clips numbered ids into details (one for each
  // id, in order), deciphered. Failures are logged and what was read is
  // kept; E_FAIL when a table could not be read.
  [[nodiscard]] HRESULT ReadClipDetails(const std::vector<INT>& ids, std::vector<ClipDetails>& details);
  // Refill the clip's user and scene chapters, or its six in/out lists,
  // from the cache.
  [[nodiscard]] HRESULT LoadUserChapter(IYolClipInfo* clip);
  [[nodiscard]] HRESULT LoadUserInOut(IYolClipInfo* clip);

  // The fixed name of a legacy table.
  static const char* LegacyTableName(LegacyTable table);
  bool IsTableExists(LegacyTable table);
  [[nodiscard]] HRESULT DeleteTable(LegacyTable table);

 private:
  struct CLIP_UNIQUE_INFO {
    INT clipId;
    LONG checkSum;
    std::wstring projectPath;
  };
  struct MEDICAL_INFO_RECORD {
    INT clipId;
    platform::ComPtr<IYolClipMedicalInfo> info;
  };
  struct CHAPTER_ITEM_INFO {
    LONG channel = 0;
    LONG time = -1;
    LONGLONG time27MHz = -1;
    std::wstring stillPath;
    std::wstring userComment;
    bool operator==(const CHAPTER_ITEM_INFO&) const = default;
  };
  struct INOUT_ITEM_INFO {
    LONG preset = 0;
    LONG track = -1;
    LONG in = -1;
    LONG out = -1;
    LONGLONG in27MHz = -1;
    LONGLONG out27MHz = -1;
    std::wstring inStillPath;
    std::wstring outStillPath;
    std::wstring overlay;
    bool operator==(const INOUT_ITEM_INFO&) const = default;
  };
  struct RegisterStatements;
  struct LoadedClips;
  struct DetailRows;

  // Schema.
  void MigrateMovieTable();
  void MigrateMedicalTable();
  bool IsColumnExists();
  [[nodiscard]] HRESULT QueryMedicalRecordFromMedicalTable2(std::vector<MEDICAL_INFO_RECORD>& records);
  [[nodiscard]] HRESULT RegistrationMedicalRecordToMedicalTable3(const std::vector<MEDICAL_INFO_RECORD>& records);
  // Binds and steps the t_medical3 insert; false when the step failed.
  [[nodiscard]] bool InsertMedicalRow(sqlite3_stmt* statement, INT clipId, IYolClipMedicalInfo* info,
                                      const wchar_t* what);

  // Registration: E_FAIL when the statement is missing or a row is refused;
  // a clip without a kind of detail writes none of it; S_FALSE when patient
  // data are left out for want of a cipher.
  [[nodiscard]] HRESULT RegisterClipItem(IYolClipInfo* clip, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterClipCopyItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterMovieItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterChapterItemImpl(sqlite3_stmt* statement, INT clipId, LONG type,
                                                const std::vector<CHAPTER_ITEM_INFO>& items);
  [[nodiscard]] HRESULT RegisterClipChapterItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterUserChapterItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterSceneChapterItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterUserInOutItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterMedicalItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterDicomItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterDicomSpssItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT RegisterTagItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement);
  [[nodiscard]] HRESULT UpdateClipItem(const std::vector<INT>& clipIds, const std::map<INT, IYolClipInfo*>& clips);
  [[nodiscard]] HRESULT UpdateClipCopyItem(IYolClipInfo* clip, sqlite3_stmt* select, sqlite3_stmt* insert, INT clipId);
  [[nodiscard]] HRESULT UpdateMovieItem(IYolClipInfo* clip, sqlite3_stmt* select, sqlite3_stmt* insert, INT clipId);
  // What a clip's interfaces hold, as the rows the cache keeps of them.
  // Each E_NOINTERFACE, with no item, when the clip lacks the interface.
  [[nodiscard]] static HRESULT UserChapterItems(IYolClipInfo* clip, std::vector<CHAPTER_ITEM_INFO>& items);
  [[nodiscard]] static HRESULT SceneChapterItems(IYolClipInfo* clip, std::vector<CHAPTER_ITEM_INFO>& items);
  [[nodiscard]] static HRESULT PresetInOutItems(IYolClipInfo* clip, std::vector<INOUT_ITEM_INFO>& items);
  // Binds the t_inout insert's ten columns in table order.
  static void BindInOutItem(sqlite3_stmt* statement, INT clipId, const INOUT_ITEM_INFO& item);

  // S_OK with the preset's number, S_FALSE when it is not registered,
  // E_FAIL when the lookup failed.
  [[nodiscard]] HRESULT LookUpCatalogId(const GUID& guid, INT* catalogId);
  // Lookups of one clip by its identity, through a statement prepared once
  // per call: S_OK with the number, S_FALSE when none is stored, E_FAIL
  // when the lookup failed.
  SqliteStatement PrepareClipLookup();
  [[nodiscard]] HRESULT GetClipId(IYolClipInfo* clip, sqlite3_stmt* lookup, INT* clipId);

  // Deletion.
  [[nodiscard]] HRESULT DeleteClipFromRelatedTables(const std::vector<INT>& clipIds);
  // Lists the clips that only this preset links, then removes its links.
  [[nodiscard]] HRESULT DeleteClipCache(INT catalogId, std::vector<INT>& clipIds);

  // Updates.
  // Registers the clips, which were not stored, linked to no preset.
  [[nodiscard]] HRESULT RegisterMissingClips(const ClipInfoList& missing);
  // Runs update (the clip's value, then its number) for every stored clip.
  [[nodiscard]] HRESULT UpdateClipText(const ClipInfoList& clips, const char* sql, const wchar_t* what,
                                       const std::function<std::wstring(IYolClipInfo*, bool*)>& valueOf);
  [[nodiscard]] HRESULT UpdateChapterItemImpl(INT clipId, LONG type, std::vector<CHAPTER_ITEM_INFO> wanted);
  [[nodiscard]] HRESULT UpdateUserInOutItem(IYolClipInfo* clip, INT clipId);

  // Loading.
  // The clips' own rows; each record's details come from details.
  void GetClipInfo(const CatalogIdMap& catalogIds, const std::shared_ptr<ClipDetailBatches>& details,
                   LoadedClips& loaded);
  // Runs "<prefix><ids of a batch><suffix>" over the clips of rows in
  // batches and hands every row of one of them to row with its details;
  // E_FAIL when a batch could not be read.
  [[nodiscard]] HRESULT ForEachDetailRow(DetailRows& rows, const char* prefix, const char* suffix, const wchar_t* what,
                                         const std::function<void(sqlite3_stmt*, ClipDetails&)>& row);
  [[nodiscard]] HRESULT GetClipCopyInfo(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipMovieInfo(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipChapterInfo(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipInOutInfo(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipMedicalInfo(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipDicomInfo(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipDicomScheduledProcedureStepSequence(DetailRows& rows);
  [[nodiscard]] HRESULT GetClipTagTextInfo(DetailRows& rows);

  // The cipher steps. An empty text passes through unchanged, and a heap
  // that runs out lets std::bad_alloc out of both rather than have a value
  // stored or read as the empty text.
  // Binds the text enciphered at position; false, the statement's bindings
  // cleared, when it could not be enciphered (logged with what).
  [[nodiscard]] bool BindEncipheredText(sqlite3_stmt* statement, int position, const std::wstring& text,
                                        const wchar_t* what);
  // A stored cell that does not decipher reads as the empty text and counts
  // against its column, which is logged (never the value) by
  // LogUndecipheredCells.
  std::wstring DecryptText(const std::wstring& text, const char* column);
  void LogUndecipheredCells();

  sqlite3* db_;
  CJovLog log_;
  platform::ComPtr<CAesCryptString> cipher_;
  std::map<std::string, std::size_t> undecipheredCells_;
  ClipCacheStatementCache batchQueries_;
};
