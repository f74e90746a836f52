#pragma once
// A notification on the desktop (org.freedesktop.Notifications) for what a
// person should learn though no window of theirs asked: settings that could
// not be written at a logout, a skin that could not be read at login. Sent
// without waiting for an answer, and only where a notification service runs
// (none is started for it): a desktop without one costs a refused call.
#include <QDBusMessage>
#include <QString>
#include <QStringList>

#include <cstdint>

void NotifyDesktop(const QString& Summary, const QString& Body);

// Before the process ends: waits until the notifications sent have been
// taken or refused, a second each at most, so that they do not go unsent
// with it. Needs no event loop.
void SettleNotifications();

// The Notify call every notification of the program's is sent as: to the
// service already running (none is started for it), urgency normal, under
// the program's name and desktop entry. Replaces: the id of one shown
// before, or 0; Actions: key and label, pairs in a row.
QDBusMessage NotifyCall(uint32_t Replaces, const QString& Icon, const QString& Summary,
                        const QString& Body, const QStringList& Actions = {});
