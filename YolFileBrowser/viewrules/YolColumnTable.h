#pragma once
// The columns that name every clip field the browser can show, whether each
// is shown and the caption the user gave it. One table per process, made at
// start-up and read-only afterwards.
//
// Threads: the table has no lock; it is used on the UI thread.

#include <string>

#include "platform/com/Unknown.h"

// Column ids. They are stored in files and are not contiguous.
enum ColumnId : INT {
  kColumnTitle = 0,
  kColumnRecDate = 1,
  kColumnDuration = 2,
  kColumnChapter = 3,
  kColumnUserChapter = 4,
  kColumnColorLabel = 5,
  kColumnFavoriteLabel = 6,
  kColumnCatalog = 7,
  kColumnThumbnail = 8,
  kColumnComment = 9,
  kColumnPath = 11,
  kColumnFileName = 12,
  kColumnRegisterDate = 14,
  kColumnPatientID = 16,
  kColumnPatientNameKana = 17,
  kColumnPatientName = 18,
  kColumnSex = 19,
  kColumnDateOfBirth = 20,
  kColumnDepartment = 21,
  kColumnOrderID = 22,
  kColumnDiseaseName = 23,
  kColumnSurgicalItem = 24,
  kColumnSurgicalSite = 25,
  kColumnOperativeProcedure = 26,
  kColumnSurgeonName1 = 27,
  kColumnSurgeonName2 = 28,
  kColumnSurgeonName3 = 29,
  kColumnAnesthesiologist1 = 30,
  kColumnOperationRoom = 31,
  kColumnRemark1 = 32,
  kColumnRemark2 = 33,
  kColumnRemark3 = 34,
  kColumnRemark4 = 35,
  kColumnRemark5 = 36,
  kColumnCheckSum = 37,
  kColumnClipType = 38,
  kColumnFileSize = 44,
  kColumnThreeD = 45,
  kColumnMultiChannel = 46,
  kColumnTagText = 47,
  kColumnMovieFileCount = 49,
  kColumnAge = 50,
  kColumnSurgeonName4 = 51,
  kColumnSurgeonName5 = 52,
  kColumnAnesthesiologist2 = 53,
  kColumnAnesthesiologist3 = 54,
  kColumnAnesthesiologist4 = 55,
  kColumnAnesthesiologist5 = 56,
  // The DICOM worklist columns are 59 to 83, in the order of the request
  // fields.
};

// Every text getter writes the text into *text and answers S_OK (an empty
// text for an id that no column has), E_POINTER for a null text, or
// E_OUTOFMEMORY with *text unchanged.
struct IYolColumnTable : IUnknown {
  // FALSE for a hidden column, and for the chapter, channel, tag and movie
  // file columns while the product lacks feature 0; TRUE for an unknown id.
  virtual BOOL IsColumnValid(INT id) noexcept = 0;
  // The user's alias, else the built-in caption.
  [[nodiscard]] virtual HRESULT GetCaption(INT id, std::wstring* text) noexcept = 0;
  // The caption of the group a numbered column belongs to ("Surgeon 1"
  // gives "Surgeon "); other columns give their caption.
  [[nodiscard]] virtual HRESULT GetGroupCaption(INT id, std::wstring* text) noexcept = 0;
  // The caption followed by " :  ", empty when the caption is.
  [[nodiscard]] virtual HRESULT GetLabelCaption(INT id, std::wstring* text) noexcept = 0;
  // The caption followed by " (ascending order)", or " (oldest first)" for
  // the date columns.
  [[nodiscard]] virtual HRESULT GetAscendingCaption(INT id, std::wstring* text) noexcept = 0;
  // The caption followed by " (descending order)", or " (most recent)" for
  // the date columns.
  [[nodiscard]] virtual HRESULT GetDescendingCaption(INT id, std::wstring* text) noexcept = 0;

 protected:
  ~IYolColumnTable() = default;
};
PLATFORM_INTERFACE_ID(IYolColumnTable, "9E81F208-7013-4DF9-A4A0-E06B3142F678");
