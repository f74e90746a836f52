/*
 * Constructs the tray component with a fresh icon record, stores its menu and holds the shared
 * entry list, while SetIcon and HandleCallback have empty bodies and MyCallback returns null.
 */
#include "shell/TaskTrayMini.h"

#include <QMenu>
#include <QSystemTrayIcon>

TMyCallback::TMyCallback(QWidget* Owner) : QWidget(Owner) {}
void TMyCallback::HandleCallback(intptr_t, intptr_t) {}

std::vector<TTrayEntry>& TrayList() {
  static std::vector<TTrayEntry> List;
  return List;
}
TMyCallback* MyCallback() { return nullptr; }

TTaskTrayMini::TTaskTrayMini(QWidget* Owner)
    : QObject(Owner), FOwner(Owner), FIconData(std::make_unique<TNotifyIconData>()) {}
TTaskTrayMini::~TTaskTrayMini() = default;
void TTaskTrayMini::SetPopupMenuR(QMenu* Menu) { FPopupMenuR = Menu; }
void TTaskTrayMini::SetIcon(uint8_t, const QIcon&, const QString&) {}
