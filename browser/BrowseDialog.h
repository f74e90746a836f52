#pragma once
// The classic folder dialog: a title above a tree of the folders under one
// root (the root itself is the tree's top item), a status line, OK and
// Cancel. Its own size is what it opens with before the browser lays it out.
#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;
class TRootFilter;

class TBrowseDialog : public QDialog {
  Q_OBJECT
 public:
  TBrowseDialog(QWidget* Parent, const QString& Root, bool IncludeFiles, bool OnlyFolders);
  ~TBrowseDialog() override;

  void SetTitle(const QString& Text);
  void SetStatusText(const QString& Text);
  void ShowStatus(bool Visible);
  // Selects the item of that path when it lies under the root.
  bool SelectPath(const QString& Path);
  QString CurrentPath() const;
  QString CurrentDisplayName() const;
  QPushButton* OKButton() const { return FOK; }

  // Places the tree and the buttons for the dialog's size, measured as the
  // classic dialog's window; button positions given in its client
  // coordinates are moved by the classic frame (ClientOrigin).
  void Arrange();
  static constexpr int ClientOriginX = 3;
  static constexpr int ClientOriginY = 22;

 signals:
  void SelectionChanged(const QString& Path);

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QString PathOf(const QModelIndex& ProxyIndex) const;
  bool FOnlyFolders;
  QFileSystemModel* FModel;
  TRootFilter* FFilter;
  QLabel* FTitle;
  QLabel* FStatus;
  QTreeView* FTree;
  QPushButton* FOK;
  QPushButton* FCancel;
};
