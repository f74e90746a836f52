/*
 * Shows an error text in a modal box, or passes it to a handler when one is set, ending it with a
 * full stop either way.
 */
#include "platform/ErrorBox.h"

#include "platform/ProgramPath.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)>& Handler() {
  static std::function<void(const QString&)> Instance;
  return Instance;
}
}  // namespace

QString ErrorBoxText(const QString& Message) {
  return Message.endsWith(QLatin1Char('.')) ? Message : Message + QLatin1Char('.');
}

void ShowErrorBox(const QString& Message) {
  const QString Text = ErrorBoxText(Message);
  if (Handler()) {
    Handler()(Text);
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle(), Text);
}

void SetErrorBoxHandler(std::function<void(const QString& Text)> NewHandler) {
  // An empty function brings the message box back.
  Handler() = std::move(NewHandler);
}
