/*
 * Carries one modal folder selection from the settings in B to the result written back there. Run
 * resolves the two paths, puts either kind of dialog behind TBrowseStyle, connects its selection
 * signal, and has Initialize prepare it before exec. While the dialog is open, selection changes
 * pass through SelectionChanged to the caller's handler, and an exception from it waits in Failure
 * until Run can rethrow it. The closing rectangle goes through file-level variables into B before
 * the outcome is examined.
 */
#include "browser/BrowseRun.h"

#include "browser/BrowseAnswers.h"
#include "browser/BrowseDialog.h"
#include "forms/OffTaskbar.h"
#include "platform/Platform.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// The dialog whose rectangle is taken back, and that rectangle.
struct TDialogRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
// Becomes null by itself when the dialog is deleted, and RecordDialogRect then leaves the previous
// rectangle alone.
QPointer<QWidget> BrowseWnd;
TDialogRect LastDialogRect;

// x() and y() are the frame's corner, width() and height() the area inside it: the same pair that
// move() and resize() take, so a stored rectangle reopens without drifting by the frame.
void RecordDialogRect() {
  if (BrowseWnd)
    LastDialogRect = {BrowseWnd->x(), BrowseWnd->y(), BrowseWnd->width(), BrowseWnd->height()};
}

// What a window manager's frame adds to the size of Widget's window; none
// while that window is not shown.
QSize FrameExtra(const QWidget* Widget) {
  if (!Widget || !Widget->window()->isVisible()) return QSize(0, 0);
  const QWidget* Window = Widget->window();
  return Window->frameGeometry().size() - Window->geometry().size();
}

// The added slash keeps siblings out: with Root "/home/a", "/home/a/x" is under it and "/home/ab"
// is not. A root of "/" already ends in one and gets no second.
bool IsUnder(const QString& Path, const QString& Root) {
  return Path == Root || Path.startsWith(Root.endsWith('/') ? Root : Root + "/");
}

}  // namespace

// What the run needs of a dialog, for either style.
class TBrowseStyle {
 public:
  // The owner may have destroyed the dialog already; the QPointer is then null and the delete does
  // nothing.
  virtual ~TBrowseStyle() { delete Dialog.data(); }
  virtual bool Select(const QString& Path) = 0;
  virtual QPushButton* OKButton() const = 0;
  virtual void SetStatusText(const QString& Text) = 0;
  virtual QString Path() const = 0;
  virtual QString DisplayName() const = 0;
  QPointer<QDialog> Dialog;
};

namespace {

class TClassicStyle : public TBrowseStyle {
 public:
  TClassicStyle(QWidget* Owner, const QString& Root, TplBrowseOptions Options)
      : D(new TBrowseDialog(Owner, Root, Options.Contains(bifBrowseIncludeFiles),
                            Options.Contains(bifReturnOnlyFSDirs))) {
    Dialog = D;
    D->ShowStatus(Options.Contains(bifStatusText));
  }
  bool Select(const QString& Path) override { return D->SelectPath(Path); }
  QPushButton* OKButton() const override { return D->OKButton(); }
  void SetStatusText(const QString& Text) override { D->SetStatusText(Text); }
  QString Path() const override { return D->CurrentPath(); }
  QString DisplayName() const override { return D->CurrentDisplayName(); }
  TBrowseDialog* D;
};

class TNewStyle : public TBrowseStyle {
 public:
  TNewStyle(QWidget* Owner, const QString& Root, TplBrowseOptions Options)
      : F(new QFileDialog(Owner)) {
    Dialog = F;
    // OKButton searches the dialog's child widgets, which a native dialog would not provide.
    F->setOption(QFileDialog::DontUseNativeDialog);
    F->setFileMode(QFileDialog::Directory);
    F->setOption(QFileDialog::ShowDirsOnly, !Options.Contains(bifBrowseIncludeFiles));
    F->setDirectory(Root);
  }
  bool Select(const QString& Path) override {
    F->selectFile(Path);
    // Reports success without checking, so Initialize never falls back to the root for this style.
    return true;
  }
  QPushButton* OKButton() const override {
    auto* Box = F->findChild<QDialogButtonBox*>();
    return Box ? Box->button(QDialogButtonBox::Open) : nullptr;
  }
  void SetStatusText(const QString&) override {}
  // With nothing selected value(0) is an empty string, and Run then returns false.
  QString Path() const override { return QDir::cleanPath(F->selectedFiles().value(0)); }
  QString DisplayName() const override {
    const QString P = Path();
    // fileName() of "/" is empty, so the root is shown as its path.
    return P == QDir::rootPath() ? P : QFileInfo(P).fileName();
  }
  QFileDialog* F;
};

}  // namespace

// Exceptions must not unwind through Qt's event loop. The first one is stored and the dialog
// rejected, which makes exec return; handlers that come later are skipped.
template <class F>
void TBrowseRun::Guarded(QDialog* Dialog, F&& Handler) {
  if (Failure) return;
  try {
    Handler();
  } catch (...) {
    Failure = std::current_exception();
    if (Dialog) Dialog->reject();
  }
}

bool TBrowseRun::Run() {
  const QString Init = GetItemIDList(B.InitDir, B.InitSpecialDir);
  const QString Root = GetItemIDList(B.RootDir, B.RootSpecialDir);
  QWidget* Owner = qobject_cast<QWidget*>(B.parent());
  if (Owner) Owner = Owner->window();

  std::unique_ptr<TBrowseStyle> Style;
  if (B.Options.Contains(bifNewDialogStyle))
    Style = std::make_unique<TNewStyle>(Owner, Root, B.Options);
  else
    Style = std::make_unique<TClassicStyle>(Owner, Root, B.Options);
  QDialog* Dialog = Style->Dialog;
  KeepOffTaskbarWhenShown(Dialog);
  if (auto* Classic = dynamic_cast<TClassicStyle*>(Style.get())) {
    Classic->D->SetTitle(B.Title);
    QObject::connect(Classic->D, &TBrowseDialog::SelectionChanged, Dialog,
                     [&](const QString& Path) { SelectionChanged(*Style, Path); });
  } else {
    auto* F = static_cast<TNewStyle*>(Style.get())->F;
    if (!B.Title.isEmpty()) F->setLabelText(QFileDialog::LookIn, B.Title);
    QObject::connect(F, &QFileDialog::currentChanged, Dialog,
                     [&](const QString& Path) { SelectionChanged(*Style, Path); });
  }

  // The signals are connected by now, so a change signalled by this first selection already
  // reaches the caller's handler.
  Initialize(*Style, IsUnder(Init, Root) ? Init : Root, Root);
  // A reject before exec would not keep the dialog from opening, so an early failure has to leave
  // here.
  if (Failure) std::rethrow_exception(Failure);

  if (std::optional<TBrowseAnswer> Answer = TakeBrowseAnswer()) {
    // The zero timer fires only once exec's loop is running, when the dialog is open.
    QTimer::singleShot(0, Dialog, [&Style, A = std::move(*Answer)] {
      QDialog* D = Style->Dialog;
      if (A.Inspect) A.Inspect(D);
      if (A.Geometry) {
        D->move(A.Geometry->topLeft());
        D->resize(A.Geometry->size());
      }
      if (!A.Select.isEmpty()) Style->Select(A.Select);
      if (A.Accept) {
        if (QPushButton* OK = Style->OKButton())
          OK->click();
        else
          D->accept();
      }
      // A disabled OK cannot be pressed: the user gives up.
      if (D->isVisible()) D->reject();
    });
  }

  const bool Chosen = Dialog->exec() == QDialog::Accepted;
  // Deleting the owner inside the modal loop deletes the dialog too; the plain pointer Dialog
  // would then dangle.
  if (!Style->Dialog) throw std::runtime_error("browse dialog destroyed during its run");
  // Taken before the checks below, so the geometry is kept after a cancel or a failed handler as
  // well.
  RecordDialogRect();
  B.FormLeft = LastDialogRect.Left;
  B.FormTop = LastDialogRect.Top;
  B.FFormHeight = LastDialogRect.Height;
  B.FFormWidth = LastDialogRect.Width;
  B.FDialogHandle = nullptr;
  if (Failure) std::rethrow_exception(Failure);
  if (!Chosen) return false;
  B.FDirectory = Style->Path();
  B.FDisplayName = Style->DisplayName();
  return !B.FDirectory.isEmpty();
}

void TBrowseRun::Initialize(TBrowseStyle& Style, const QString& Init, const QString& Root) {
  QDialog* Dialog = Style.Dialog;
  B.FDialogHandle = Dialog;
  BrowseWnd = Dialog;
  // The handle is set first because SelectionChanged passes it to the handler.
  if (!Style.Select(Init)) Style.Select(Root);
  // The size before any layout is the lower limit that LayOutClassic applies.
  B.FMinWidth = Dialog->width();
  B.FMinHeight = Dialog->height();
  if (B.OnShow) {
    // Calls a copy, so the handler may replace OnShow while it runs.
    TplBrowseEvent Handler = B.OnShow;
    Handler(&B);
  }
  // Follows OnShow, so a caption set there still takes effect.
  if (!B.Caption.isEmpty()) Dialog->setWindowTitle(B.Caption);
  if (!B.Options.Contains(bifNewDialogStyle)) LayOutClassic(Dialog);
}

void TBrowseRun::LayOutClassic(QDialog* Dialog) {
  B.FFormWidth = std::max(B.FFormWidth, B.FMinWidth);
  B.FFormHeight = std::max(B.FFormHeight, B.FMinHeight);
  // Only both zeros mean that no place is set; 0, 50 is used as given.
  if (B.FormLeft == 0 && B.FormTop == 0) {
    // The size is the client's and the place the frame's, as the window
    // manager takes them. The frame is known only once the dialog is
    // mapped: the owner's, drawn by the same window manager, stands in for
    // it until then, and the dialog is centred again when its own arrives.
    Dialog->move(CentredFramePlace(FrameExtra(qobject_cast<QWidget*>(B.parent()))));
    RecentreOnceFramed(Dialog);
  } else {
    Dialog->move(B.FormLeft, B.FormTop);
  }
  // Arrange places the parts by the dialog's size, so the resize comes first.
  Dialog->resize(B.FFormWidth, B.FFormHeight);
  static_cast<TBrowseDialog*>(Dialog)->Arrange();
}

// On a 1920 x 1080 screen at 0, 0, a 371 x 311 form with 2 x 30 of frame goes to 773, 369: (1920 -
// 373) / 2 and (1080 - 341) / 2, rounded down.
QPoint TBrowseRun::CentredFramePlace(QSize Frame) const {
  const QRect Screen = Platform().ScreenRect();
  return {Screen.x() + (Screen.width() - (B.FFormWidth + Frame.width())) / 2,
          Screen.y() + (Screen.height() - (B.FFormHeight + Frame.height())) / 2};
}

void TBrowseRun::RecentreOnceFramed(QDialog* Dialog) {
  // Polled for half a second: no event says that the frame has arrived.
  auto* Poll = new QTimer(Dialog);
  Poll->setInterval(20);
  QObject::connect(Poll, &QTimer::timeout, Dialog, [this, Dialog, Poll, Tries = 25]() mutable {
    const QSize Frame = FrameExtra(Dialog);
    if (Frame.isNull() && --Tries > 0) return;
    // Reached when a frame is found or on the 25th empty try. The timer is still emitting, so its
    // deletion is deferred.
    Poll->deleteLater();
    if (Frame.isNull()) return;
    const QPoint Place = CentredFramePlace(Frame);
    if (Dialog->pos() != Place) Dialog->move(Place);
  });
  Poll->start();
}

void TBrowseRun::SelectionChanged(TBrowseStyle& Style, const QString& Path) {
  if (!B.OnSelectionChanged) return;
  Guarded(Style.Dialog, [&] {
    QPushButton* OK = Style.OKButton();
    // Without an OK button the handler is given false and its answer is dropped.
    bool OKBtnEnabled = OK && OK->isEnabled();
    QString StatusText;
    TplBrowseChangeEvent Handler = B.OnSelectionChanged;
    Handler(&B, B.FDialogHandle, Path, StatusText, OKBtnEnabled);
    if (OK) OK->setEnabled(OKBtnEnabled);
    // StatusText starts empty on each change, so a handler that leaves it alone clears the
    // previous text.
    Style.SetStatusText(StatusText);
  });
}
