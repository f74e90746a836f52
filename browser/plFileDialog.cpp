/*
 * Holds the browser's settings and results, keeps the form size above its minimum and hands each
 * run to TBrowseRun, turning an exception into false.
 */
#include "browser/plFileDialog.h"

#include "browser/BrowseRun.h"

#include <QWidget>

#include <algorithm>

TplBrowseFolder::TplBrowseFolder(QObject* Owner) : QObject(Owner) {
  FMinWidth = 371;
  FMinHeight = 311;
  SetFormWidth(371);
  SetFormHeight(311);
}

QWidget* TplBrowseFolder::DialogHandle() const { return FDialogHandle; }

void TplBrowseFolder::SetFormWidth(int Value) {
  if (FDialogHandle) return;
  FFormWidth = std::max(Value, FMinWidth);
}

void TplBrowseFolder::SetFormHeight(int Value) {
  if (FDialogHandle) return;
  FFormHeight = std::max(Value, FMinHeight);
}

bool TplBrowseFolder::Execute() {
  // Cleared first, so a cancelled or failed run leaves no earlier result.
  FDisplayName.clear();
  FDirectory.clear();
  try {
    return TBrowseRun(*this).Run();
  } catch (...) {
    FDialogHandle = nullptr;
    return false;
  }
}
