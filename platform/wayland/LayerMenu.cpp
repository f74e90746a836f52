#include "platform/wayland/LayerMenu.h"

#include "platform/MenuPlace.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandConnection.h"
#include "support/Log.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

// The pointer enters a surface mapped under it within a frame or two; one
// that never comes (the pointer on another output) leaves the host's place.
constexpr int PointerWaitMs = 200;
// A host's place this near the pointer is taken as the host gives it: the
// edge of its panel, say, which keeps the menu off the panel.
constexpr int HostPlaceSlack = 48;

// The transparent rest of the output: a press there closes the menu, and
// the keys go to the menu.
class TMenuSheet : public QWidget {
 public:
  TMenuSheet() {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  QPointer<QMenu> Menu;
  std::function<void()> OnPressElsewhere;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (OnPressElsewhere) OnPressElsewhere();
  }
  void keyPressEvent(QKeyEvent* Event) override {
    if (Menu) QApplication::sendEvent(Menu, Event);
  }
};

}  // namespace

TLayerMenu::TLayerMenu(TWaylandConnection& Connection, QMenu* Source, QPoint At)
    : Connection(Connection), HostPlace(At) {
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
  MenuSheet->OnPressElsewhere = [this] { Close(); };
  Menu->setWindowFlags(Qt::Widget);
  Menu->addActions(Source->actions());
  connect(Menu, &QMenu::triggered, Menu, &QWidget::hide);
  // Hidden until the pointer's place is known.
  Menu->hide();
  Menu->installEventFilter(this);
  Surface = std::make_unique<TLayerSurface>(Connection, Sheet.get(), true);
  Listener = Connection.AddInputListener([this] { PointerSeen(); });
  Sheet->show();
  Surface->Place(Output);
  QTimer::singleShot(PointerWaitMs, this, [this] {
    if (!Opened && !Closing) Open(HostPlace);
  });
}

TLayerMenu::~TLayerMenu() {
  Connection.RemoveInputListener(Listener);
  if (Menu) Menu->removeEventFilter(this);
  Surface.reset();
}

void TLayerMenu::PointerSeen() {
  if (Opened || Closing || Connection.PointerSurface() != Surface.get()) return;
  const QPointF Pos = Connection.PointerPos();
  const QPoint Pointer =
      Surface->Origin() + QPoint(static_cast<int>(Pos.x()), static_cast<int>(Pos.y()));
  const bool HostNear = std::abs(HostPlace.x() - Pointer.x()) <= HostPlaceSlack &&
                        std::abs(HostPlace.y() - Pointer.y()) <= HostPlaceSlack;
  Open(HostNear ? HostPlace : Pointer);
}

void TLayerMenu::Open(QPoint At) {
  Opened = true;
  const QRect Output = Sheet->geometry();
  const QSize Size = Menu->sizeHint();
  const QPoint Place = MenuPlace(At, Size, Output);
  Menu->setGeometry(QRect(Place - Output.topLeft(), Size));
  qCDebug(lcInput).noquote() << QStringLiteral("menu at %1,%2 %3x%4 beside %5,%6")
                                    .arg(Place.x())
                                    .arg(Place.y())
                                    .arg(Size.width())
                                    .arg(Size.height())
                                    .arg(At.x())
                                    .arg(At.y());
  Menu->show();
  Menu->setFocus();
}

void TLayerMenu::Close() {
  if (Menu->isVisible()) {
    Menu->hide();
  } else if (!Closing) {
    // Pressed before the menu opened: it never does.
    Closing = true;
    emit Closed();
  }
}

bool TLayerMenu::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Menu && Event->type() == QEvent::Hide && Opened && !Closing) {
    Closing = true;
    // The surface goes once the choice has been handled.
    emit Closed();
  }
  return false;
}
