/*
 * Keeps the form width and height given to the folder browser; Execute returns false, the path
 * functions return empty strings and the answer queue functions hold nothing.
 */
#include "shell/plFileDialog.h"

#include <QDialog>

uint32_t BrowseFlags(TplBrowseOptions) { return 0; }
QString SpecialFolderPath(TplBFSpecialDir) { return {}; }
QString GetItemIDList(const QString&, TplBFSpecialDir) { return {}; }

TplBrowseFolder::TplBrowseFolder(QObject* Owner) : QObject(Owner) {}
void TplBrowseFolder::SetFormWidth(int Value) { FFormWidth = Value; }
void TplBrowseFolder::SetFormHeight(int Value) { FFormHeight = Value; }
bool TplBrowseFolder::Execute() { return false; }

void QueueBrowseAnswer(TBrowseAnswer) {}
void ClearBrowseAnswers() {}
int PendingBrowseAnswers() { return 0; }
