#pragma once
// The folder browser: a root folder and an initial selection given as a path
// or a special folder, a caption and title, a status text and OK state
// decided per selection by a handler, and a dialog geometry that is applied
// to the classic dialog when it opens and taken back when it closes, so the
// next run opens where the user left it.
#include "forms/TSet.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
class TplBrowseFolder;

enum TplBFSpecialDir {
  sfNone,
  sfDesktop,
  sfProgrmas,
  sfControls,
  sfPritners,
  sfPersonal,
  sfFavorites,
  sfStartup,
  sfRecent,
  sfSendTo,
  sfBitBucket,
  sfStartMenu,
  sfDesktopDirectory,
  sfDrives,
  sfNetWork,
  sfNetHood,
  sfFonts,
  sfTemplates,
  sfAppData,
  sfPrintHood,
};
constexpr int SpecialDirCount = sfPrintHood + 1;

enum TplBrowseOption {
  bifReturnOnlyFSDirs,
  bifDontGoBelowDomain,
  bifReturnFSAncestors,
  bifBrowseForComputer,
  bifBrowseForPrinter,
  bifBrowseIncludeFiles,
  bifStatusText,
  bifNewDialogStyle,
  bifNonNewFolderButton,
};
constexpr int BrowseOptionCount = bifNonNewFolderButton + 1;
using TplBrowseOptions = TSet<TplBrowseOption>;

// The shell's identifier of each special folder.
constexpr std::array<int, SpecialDirCount> SpecialFolderIds = {
    0x00, 0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0A, 0x0B, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x1A, 0x1B};
// The dialog's flag bit of each option.
constexpr std::array<uint32_t, BrowseOptionCount> BrowseOptionFlags = {
    0x0001, 0x0002, 0x0008, 0x1000, 0x2000, 0x4000, 0x0004, 0x0040, 0x0200};
uint32_t BrowseFlags(TplBrowseOptions Options);

// The folder a special folder stands for here (XDG locations); empty for
// those the desktop has no notion of.
QString SpecialFolderPath(TplBFSpecialDir Dir);
// The folder a run uses for a path or special folder: the path when the
// special folder is sfNone and the path names a folder, else the special
// folder, else the desktop (the home folder when there is no desktop).
QString GetItemIDList(const QString& Path, TplBFSpecialDir SpecialDir);

using TplBrowseEvent = std::function<void(TplBrowseFolder* Sender)>;
using TplBrowseChangeEvent =
    std::function<void(TplBrowseFolder* Sender, QWidget* Wnd, const QString& Directory,
                       QString& StatusText, bool& OKBtnEnabled)>;

class TplBrowseFolder : public QObject {
  Q_OBJECT
 public:
  explicit TplBrowseFolder(QObject* Owner);

  QString RootDir;
  TplBFSpecialDir RootSpecialDir = sfDesktop;
  QString InitDir;
  TplBFSpecialDir InitSpecialDir = sfNone;
  TplBrowseOptions Options{bifReturnOnlyFSDirs};
  QString Caption;  // empty keeps the dialog's own
  QString Title;    // shown above the tree
  int FormTop = 0;
  int FormLeft = 0;
  TplBrowseChangeEvent OnSelectionChanged;
  TplBrowseEvent OnShow;

  int FormWidth() const { return FFormWidth; }
  int FormHeight() const { return FFormHeight; }
  // Never below MinWidth / MinHeight; ignored while the dialog is open.
  void SetFormWidth(int Value);
  void SetFormHeight(int Value);
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }

  // The open dialog; null when no run is in progress.
  QWidget* DialogHandle() const;

  // Runs the dialog modal to the owner's window; true when a folder was
  // chosen, false on cancel or any failure.
  bool Execute();
  QString Directory() const { return FDirectory; }
  QString DisplayName() const { return FDisplayName; }

 private:
  friend class TBrowseRun;
  QPointer<QWidget> FDialogHandle;
  QString FDirectory, FDisplayName;
  int FFormWidth = 371, FFormHeight = 311;
  int FMinWidth = 371, FMinHeight = 311;
};

// The dialog's own name for its parts, found with findChild: the tree, the
// OK and Cancel buttons, the title and status labels.
inline constexpr const char* BrowseTreeName = "Tree_3741";
inline constexpr const char* BrowseOKName = "Button_OK";
inline constexpr const char* BrowseCancelName = "Button_Cancel";
inline constexpr const char* BrowseTitleName = "Label_Title";
inline constexpr const char* BrowseStatusName = "Label_Status";

// Answers the next dialogs instead of a user (tests). Once a dialog is shown
// and laid out, the first queued answer is taken: Inspect sees the dialog as
// it opened, then the dialog is moved and resized to Geometry (as a user
// would), the folder Select is selected, and the dialog is closed with OK
// (Accept) or Cancel; a disabled OK cannot be pressed, so the dialog is then
// cancelled. With no answer queued the dialog waits for the user.
struct TBrowseAnswer {
  std::function<void(QDialog* Dialog)> Inspect;
  std::optional<QRect> Geometry;
  QString Select;
  bool Accept = false;
};
void QueueBrowseAnswer(TBrowseAnswer Answer);
void ClearBrowseAnswers();
int PendingBrowseAnswers();
