/*
 * Sends a failure message out by one of two routes, a modal box or the log with a desktop
 * notification. Both first complete the text through ErrorBoxText, then look for a replacement
 * function kept in a static of their own. When one is set, it receives the completed text and the
 * route's usual output is skipped.
 */
#include "forms/ErrorBox.h"

#include "forms/OffTaskbar.h"
#include "support/DesktopNotification.h"
#include "support/Log.h"
#include "support/ProgramPath.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)>& Handler() {
  static std::function<void(const QString&)> Instance;
  return Instance;
}

std::function<void(const QString&)>& QuietHandler() {
  static std::function<void(const QString&)> Instance;
  return Instance;
}
}  // namespace

QString ErrorBoxText(const QString& Message) {
  // "Failed" becomes "Failed.", and an empty message a lone full stop.
  return Message.endsWith(QLatin1Char('.')) ? Message : Message + QLatin1Char('.');
}

void ShowErrorBox(const QString& Message) {
  const QString Text = ErrorBoxText(Message);
  if (Handler()) {
    Handler()(Text);
    return;
  }
  // One box at a time: a failure that repeats while the box is open (each
  // tick runs inside its modal loop) would otherwise stack boxes.
  static bool Open = false;
  // A message that comes in meanwhile is dropped, not queued.
  if (Open) return;
  Open = true;
  QMessageBox Box(QMessageBox::Critical, ApplicationTitle(), Text, QMessageBox::Ok,
                  QApplication::activeWindow());
  KeepOffTaskbarWhenShown(&Box);
  Box.exec();
  Open = false;
}

void SetErrorBoxHandler(std::function<void(const QString& Text)> NewHandler) {
  Handler() = std::move(NewHandler);
}

void ReportQuietly(const QString& Message) {
  const QString Text = ErrorBoxText(Message);
  if (QuietHandler()) {
    QuietHandler()(Text);
    return;
  }
  qCWarning(lcReport).noquote() << Text;
  // Escaped because a notification's body may be read as markup; the log above gets the plain
  // text.
  NotifyDesktop(ApplicationTitle(), Text.toHtmlEscaped());
}

void SetQuietReportHandler(std::function<void(const QString& Text)> NewHandler) {
  QuietHandler() = std::move(NewHandler);
}

void SettleQuietReports() { SettleNotifications(); }
