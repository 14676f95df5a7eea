#pragma once
// What the six clip views share: the product identity, the clip document,
// the settings, the column tables, the thumbnail creator and the two worker
// threads, the clip commands (labels, favourite, title, comment, 3D, copy,
// select all), the clip and empty-area menus and the drag image. Each view
// derives from its Qt widget first and from this class second.
//
// Threads: UI thread only, except the worker threads' queues (their own).

#include <QImage>
#include <memory>
#include <vector>

#include "JovLogWriter.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/thumbnails/CThumbnailCreator.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolFileBrowser/views/CAnalysisPluginThread.h"
#include "YolFileBrowser/views/CThumbnailCheckThread.h"
#include "YolFileBrowser/views/ClipMenuModel.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Handle.h"
#include "platform/win/Records.h"

class QWidget;

inline constexpr UINT WM_CLIP_SELECTION_CHANGED = 0xA01D;
inline constexpr UINT WM_CLIP_INFO_CHANGED = 0xA020;

// Command ids of the clip commands and menus.
enum ClipCommand : UINT {
  kCmdOpenClipFolder = 32787,
  kCmdOpenInPlayer = 32789,
  kCmdCopyClip = 32790,
  kCmdDeleteClip = 32795,
  kCmdLabelNone = 32893,
  kCmdLabel1 = 32894,
  kCmdLabel5 = 32898,
  kCmdFavorite = 32911,
  kCmdTitle = 32930,
  kCmdComment = 32931,
  kCmdRename = 32940,
  kCmd3D = 33022,
  kCmdRedoAnalysis = 33027,
  kCmdConvertClip = 33029,
  kCmdEditCopy = 57634,
  kCmdSelectAll = 57642,
};

inline constexpr DWORD kLabelBits[CBrowserSetting::kLabelCount] = {0x80000000, 0x40000000, 0x20000000, 0x10000000,
                                                                   0x08000000};
inline constexpr DWORD kFavoriteBit = 0x80000000;

class CClipBaseView {
 public:
  virtual ~CClipBaseView();

  virtual HWND GetWnd() = 0;
  virtual QWidget* GetView() = 0;
  // Has the clips drawn again: a scrolled view draws them on its viewport,
  // which an update of the view itself leaves as it was.
  void RedrawClips();
  virtual void RefreshClips() = 0;
  virtual void SetClipDoc(std::shared_ptr<ClipList> clips, BOOL scrollToTop) = 0;
  virtual void UpdateLayout() = 0;
  [[nodiscard]] virtual HRESULT UpdateClipStatus(IYolClipInfo* clip) = 0;
  virtual void ResetClipItems() = 0;
  virtual INT GetThumbnailKind() = 0;
  virtual SIZE GetTileSize();

  // mainFrame receives the clip-information and selection messages.
  void Initialize(IYolProductBrowserSetting* product, std::shared_ptr<CClipDoc> doc,
                  std::shared_ptr<CBrowserSetting> settings, IYolColumnTable* columnTable, IJovLogWriter* log,
                  HWND mainFrame);
  void SetColumnTables(std::vector<platform::ComPtr<IYolColumnTable>> tables);
  // Reads the window's DPI scale and makes the thumbnail creator and the
  // view's worker threads.
  void CreateThumbnailCreator(HWND window);
  // 0 for a reference-only network preset: no cache writes, no rename or re-analysis.
  void SetClipDetection(INT flag) { clipDetection_ = flag; }

  int StartCheckThumbnailThread();
  void StopCheckThumbnailThread();
  int StartAnalysisPluginThread();
  void StopAnalysisPluginThread();
  // The clip an analysis plug-in runs on now, for the status bar.
  RunningAnalysis AnalysedClip() const { return analysis_ ? analysis_->Running() : RunningAnalysis{}; }
  int PrioritizeClip(int index);
  int DeleteThumbnailFiles(const ClipList& clips);

  // The enabled, checked and text state of a shared command; false for ids
  // that are not the base's.
  bool QueryCommand(UINT id, platform::ui::CommandState& state, std::wstring* text = nullptr);
  // Runs a shared command; false for ids that are not the base's.
  bool RunCommand(UINT id);

  void OnEditCopy();
  void OnEditSelectAll();
  void OnClipLabel(DWORD mask);
  void OnClipLabelNone();
  void OnClipFavorite();
  void OnClipTitleEdit();
  void OnClipCommentEdit();
  void OnClip3D();

  // None when a selected clip lacks its additional information.
  std::optional<ClipMenuModel> BuildClipMenu();
  ClipMenuModel BuildEmptyAreaMenu();
  void ShowClipMenu();
  void ShowEmptyAreaMenu();

  QImage CreateDragImage();
  [[nodiscard]] HRESULT BeginClipDrag();

  // Progress of the clip whose thumbnail is made, from the creator's messages.
  INT progressIndex = -1;
  INT progressPercent = 0;

 protected:
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CClipDoc> doc_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columnTable_;
  CJovLog log_;
  std::vector<platform::ComPtr<IYolColumnTable>> columnTables_;
  std::unique_ptr<CThumbnailCreator> creator_;
  std::unique_ptr<CThumbnailCheckThread> thumbnails_;
  std::unique_ptr<CAnalysisPluginThread> analysis_;
  HWND mainFrame_ = nullptr;

 private:
  // A clip view command changed clips: repaint and tell the main frame.
  void ClipsChanged();
  void Post(UINT message);
  // Asks before a change to several clips; true to go on.
  bool ConfirmMultiple();
  // What the edit dialogs start with: the first title, or comment, of the
  // clips in their order that is not empty.
  static std::wstring GetInitialTitle(const ClipList& clips);
  static std::wstring GetInitialComment(const ClipList& clips);
  void ShowMenu(const ClipMenuModel& menu);
  QImage DrawDragTile(IYolClipInfo& clip, int index, QSize size);

  INT clipDetection_ = 1;
};

// The label or favourite words of every selected clip; none when one of
// them lacks its additional information.
std::optional<std::vector<platform::ComPtr<IYolClipAdditionalInfo>>> SelectedAdditionalInfo(const CClipDoc& doc);
