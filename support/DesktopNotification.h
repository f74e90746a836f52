#pragma once
// A notification on the desktop (org.freedesktop.Notifications) for what a
// person should learn though no window of theirs asked: settings that could
// not be written at a logout, a skin that could not be read at login. Sent
// without waiting for an answer, and only where a notification service runs
// (none is started for it): a desktop without one costs a refused call.
#include <QString>

void NotifyDesktop(const QString& Summary, const QString& Body);

// Before the process ends: waits until the notifications sent have been
// taken or refused, a second each at most, so that they do not go unsent
// with it. Needs no event loop.
void SettleNotifications();
