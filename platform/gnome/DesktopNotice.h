#pragma once
// One notification of the program's at a time on the desktop's notification
// server (org.freedesktop.Notifications; GNOME Shell serves it), with
// actions. Nothing waits on the server: a server that hangs or is missing
// only keeps the notification from showing.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QDBusMessage;

class TDesktopNotice : public QObject {
  Q_OBJECT
 public:
  struct TAction {
    QString Key;
    QString Label;
  };

  explicit TDesktopNotice(QDBusConnection Bus, QObject* Parent = nullptr);
  ~TDesktopNotice() override;

  // Shows Summary and Body in place of the notification shown before, if
  // any is still up.
  void Show(const QString& Summary, const QString& Body, const QList<TAction>& Actions);
  void Close();
  // The server has the notification up (as far as the program knows).
  bool Shown() const { return Id != 0; }

  // The user chose the action Key; the notification is gone then.
  std::function<void(const QString& Key)> OnAction;

 private slots:
  void Signal(const QDBusMessage& Message);

 private:
  QDBusConnection Bus;
  uint32_t Id = 0;
  // Counts the requests: an answer to one that a later request superseded
  // names a notification nobody wants any more.
  uint64_t Asked = 0;
};
