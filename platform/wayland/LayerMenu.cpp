#include "platform/wayland/LayerMenu.h"

#include "platform/wayland/LayerSurface.h"
#include "support/Log.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

// The transparent rest of the output: a press there closes the menu, and
// the keys go to the menu.
class TMenuSheet : public QWidget {
 public:
  TMenuSheet() {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  QPointer<QMenu> Menu;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (Menu) Menu->hide();
  }
  void keyPressEvent(QKeyEvent* Event) override {
    if (Menu) QApplication::sendEvent(Menu, Event);
  }
};

}  // namespace

TLayerMenu::TLayerMenu(TWaylandConnection& Connection, QMenu* Source, QPoint At) {
  // The surfaces go on the first output, which Qt calls its primary screen.
  const QRect Output = QGuiApplication::primaryScreen()->geometry();
  auto* MenuSheet = new TMenuSheet;
  Sheet.reset(MenuSheet);
  Sheet->setGeometry(Output);
  // A menu inside the sheet rather than a popup window of its own: Wayland
  // would place a popup only beside a window of the program's. As a child
  // it does not close itself on a choice.
  Menu = new QMenu(Sheet.get());
  MenuSheet->Menu = Menu;
  Menu->setWindowFlags(Qt::Widget);
  Menu->addActions(Source->actions());
  connect(Menu, &QMenu::triggered, Menu, &QWidget::hide);
  const QSize Size = Menu->sizeHint();
  const QPoint Local(
      std::clamp(At.x() - Output.x(), 0, std::max(0, Output.width() - Size.width())),
      std::clamp(At.y() - Output.y(), 0, std::max(0, Output.height() - Size.height())));
  Menu->setGeometry(QRect(Local, Size));
  qCDebug(lcInput).noquote() << QStringLiteral("menu at %1,%2 %3x%4")
                                    .arg(Output.x() + Local.x())
                                    .arg(Output.y() + Local.y())
                                    .arg(Size.width())
                                    .arg(Size.height());
  Menu->installEventFilter(this);
  Surface = std::make_unique<TLayerSurface>(Connection, Sheet.get(), true);
  Sheet->show();
  Menu->show();
  Menu->setFocus();
  Surface->Place(Output);
}

TLayerMenu::~TLayerMenu() {
  if (Menu) Menu->removeEventFilter(this);
  Surface.reset();
}

bool TLayerMenu::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Menu && Event->type() == QEvent::Hide && !Closing) {
    Closing = true;
    // The surface goes once the choice has been handled.
    emit Closed();
  }
  return false;
}
