#include "forms/OffTaskbar.h"

#include "platform/Platform.h"

#include <QEvent>
#include <QWidget>

namespace {

// A window shown by the program is created, then told of its showing, then
// mapped; one the window manager restores is told of it afterwards.
class TOffTaskbar : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Show && !Event->spontaneous())
      Platform().KeepOffTaskbar(static_cast<QWidget*>(Watched)->windowHandle());
    return QObject::eventFilter(Watched, Event);
  }
};

}  // namespace

void KeepOffTaskbarWhenShown(QWidget* Window) {
  Window->installEventFilter(new TOffTaskbar(Window));
}
