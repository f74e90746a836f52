#pragma once
// One run of the folder browser: builds the dialog of the chosen style,
// initialises and lays it out, runs it modally and takes back its result and
// its last geometry.
#include "browser/plFileDialog.h"

#include <exception>

class TBrowseStyle;

class TBrowseRun {
 public:
  explicit TBrowseRun(TplBrowseFolder& Browser) : B(Browser) {}
  bool Run();

 private:
  void Initialize(TBrowseStyle& Style, const QString& Init, const QString& Root);
  void LayOutClassic(QDialog* Dialog);
  // The place of a frame that centres the dialog on the primary screen.
  QPoint CentredFramePlace(QSize Frame) const;
  void RecentreOnceFramed(QDialog* Dialog);
  void SelectionChanged(TBrowseStyle& Style, const QString& Path);
  // Runs a handler inside the dialog's loop; an exception ends the run.
  template <class F>
  void Guarded(QDialog* Dialog, F&& Handler);

  TplBrowseFolder& B;
  std::exception_ptr Failure;
};
