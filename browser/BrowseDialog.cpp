/*
 * Shows a folder tree that begins at one root and lets the user choose a path in it. The file
 * system model feeds a sorting filter and the filter feeds the tree, so paths are mapped from the
 * source on their way in and back to it on their way out. A change of the current item first sets
 * the OK button and then emits SelectionChanged. The constructor derives the sizes from the font,
 * and Arrange refits the controls on each resize.
 */
#include "browser/BrowseDialog.h"

#include "browser/plFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>

// Shows, at the level of the root's parent, only the root itself.
class TRootFilter : public QSortFilterProxyModel {
 public:
  // Root must already be a clean path, since rows are compared with it as cleaned strings.
  TRootFilter(QObject* Parent, const QString& Root) : QSortFilterProxyModel(Parent), FRoot(Root) {}
  // Nothing is filtered anew here, so the constructor calls it before the tree gets the filter.
  void SetTop(const QModelIndex& SourceTop) { FTop = SourceTop; }

 protected:
  bool filterAcceptsRow(int Row, const QModelIndex& SourceParent) const override {
    // Only the root's siblings are tested. With root /home/a/Music, the children of /home/a are
    // reduced to Music, while rows above and below that level pass.
    if (SourceParent != FTop) return true;
    const auto* Model = static_cast<const QFileSystemModel*>(sourceModel());
    return QDir::cleanPath(Model->filePath(Model->index(Row, 0, SourceParent))) == FRoot;
  }

 private:
  QString FRoot;
  // Persistent, because the model loads folders in the background and a plain index could go stale
  // as rows arrive.
  QPersistentModelIndex FTop;
};

namespace {
constexpr int Margin = 16;    // left edge of the title and the tree
constexpr int MinTree = 120;  // tree height the dialog's own size leaves
}  // namespace

TBrowseDialog::TBrowseDialog(QWidget* Parent, const QString& Root, bool IncludeFiles,
                             bool OnlyFolders)
    : QDialog(Parent),
      FOnlyFolders(OnlyFolders),
      FModel(new QFileSystemModel(this)),
      FFilter(new TRootFilter(this, QDir::cleanPath(Root))),
      FTitle(new QLabel(this)),
      FStatus(new QLabel(this)),
      FTree(new QTreeView(this)),
      FOK(new QPushButton("OK", this)),
      FCancel(new QPushButton(tr("キャンセル"), this)) {
  setWindowTitle(tr("フォルダの参照"));
  setSizeGripEnabled(true);
  FTitle->setObjectName(BrowseTitleName);
  FStatus->setObjectName(BrowseStatusName);
  FTree->setObjectName(BrowseTreeName);
  FOK->setObjectName(BrowseOKName);
  FCancel->setObjectName(BrowseCancelName);
  FTitle->setWordWrap(true);
  FTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FStatus->hide();
  FOK->setEnabled(false);

  FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot |
                    (IncludeFiles ? QDir::Files : QDir::Filters()));
  const QString Clean = QDir::cleanPath(Root);
  // /home/a/Music gives /home/a. The root directory has no parent, so the string is empty and Top
  // becomes the invalid index, the model's own top level.
  const QString Parent_ = Clean == QDir::rootPath() ? QString() : QFileInfo(Clean).absolutePath();
  FModel->setRootPath(Parent_);
  FFilter->setSourceModel(FModel);
  const QModelIndex Top = Parent_.isEmpty() ? QModelIndex() : FModel->index(Parent_);
  FFilter->SetTop(Top);
  FFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
  FFilter->sort(0);
  FTree->setModel(FFilter);
  // The view is rooted at the parent, not at the root, so that the root itself appears as a row.
  FTree->setRootIndex(FFilter->mapFromSource(Top));
  FTree->setHeaderHidden(true);
  for (int C = 1; C < FModel->columnCount(); ++C) FTree->hideColumn(C);
  FTree->expand(FFilter->mapFromSource(FModel->index(Clean)));

  // Connected only after setModel, which gives the tree a new selection model.
  connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) {
            // The dialog's own verdict, which a handler of the browser may
            // then overrule.
            const QString Path = PathOf(Current);
            FOK->setEnabled(!Path.isEmpty() && (!FOnlyFolders || QFileInfo(Path).isDir()));
            emit SelectionChanged(Path);
          });
  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The dialog's own layout, before the browser arranges it: title (two
  // lines), status line, tree, buttons; wider and taller with larger fonts.
  const int Line = fontMetrics().height();
  const QSize Button = FOK->sizeHint().expandedTo(FCancel->sizeHint()).expandedTo(QSize(75, 23));
  FOK->resize(Button);
  FCancel->resize(Button);
  const int Width = std::max(320, 2 * Button.width() + 5 + 2 * Margin + ClientOriginX);
  // With a line height of 16 this is 12 + 32 + 4 + 16 + 6 = 70; a 23 pixel button then needs 70 +
  // 120 + 23 + 18 = 231, so the height stays at 300.
  const int TreeTop = 12 + 2 * Line + 4 + Line + 6;
  const int Height = std::max(300, TreeTop + MinTree + Button.height() + 18);
  FTitle->setGeometry(Margin, 12, Width - 2 * Margin, 2 * Line);
  FStatus->setGeometry(Margin, 12 + 2 * Line + 4, Width - 2 * Margin, Line);
  FTree->setGeometry(Margin, TreeTop, Width - 2 * Margin, MinTree);
  resize(Width, Height);
  setMinimumSize(Width, Height);
  // A hidden widget gets its resize event only when shown, so the first arrangement is made by
  // hand.
  Arrange();
}

TBrowseDialog::~TBrowseDialog() = default;

void TBrowseDialog::SetTitle(const QString& Text) { FTitle->setText(Text); }
void TBrowseDialog::SetStatusText(const QString& Text) { FStatus->setText(Text); }
void TBrowseDialog::ShowStatus(bool Visible) { FStatus->setVisible(Visible); }

// False leaves the selection as it was: the model doesn't know the path, or the filter drops it as
// a sibling of the root. On success a changed current item emits SelectionChanged before this
// returns.
bool TBrowseDialog::SelectPath(const QString& Path) {
  const QModelIndex Index = FFilter->mapFromSource(FModel->index(QDir::cleanPath(Path)));
  if (!Index.isValid()) return false;
  FTree->setCurrentIndex(Index);
  FTree->scrollTo(Index);
  return true;
}

QString TBrowseDialog::PathOf(const QModelIndex& ProxyIndex) const {
  if (!ProxyIndex.isValid()) return {};
  return QDir::cleanPath(FModel->filePath(FFilter->mapToSource(ProxyIndex)));
}

QString TBrowseDialog::CurrentPath() const { return PathOf(FTree->currentIndex()); }

QString TBrowseDialog::CurrentDisplayName() const {
  const QModelIndex Index = FTree->currentIndex();
  return Index.isValid() ? Index.data(Qt::DisplayRole).toString() : QString();
}

void TBrowseDialog::Arrange() {
  const int W = FOK->width(), H = FOK->height();
  // Only the size follows the dialog; the position is kept from wherever the tree was last put. In
  // the example above the height is 300 - 23 - 18 - 70 = 189.
  FTree->setGeometry(FTree->x(), FTree->y(), width() - 32, height() - H - 18 - FTree->y());
  const int X = width() - 2 * W - 25 + ClientOriginX;
  const int Y = height() - H - 35 + ClientOriginY;
  FOK->move(X, Y);
  FCancel->move(X + W + 5, Y);
  FTitle->resize(width() - 32, FTitle->height());
  FStatus->resize(width() - 32, FStatus->height());
}

void TBrowseDialog::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  Arrange();
}
