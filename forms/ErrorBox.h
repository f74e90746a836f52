#pragma once
// The report of an exception that escapes an event handler: a critical
// message box titled with the application title, for a failure of what the
// user just did. Tests replace the box.
#include <QString>

#include <exception>
#include <functional>

// Text as shown: the message with a full stop appended unless it has one.
QString ErrorBoxText(const QString& Message);
void ShowErrorBox(const QString& Message);
// Replaces the box (tests); an empty function restores it.
void SetErrorBoxHandler(std::function<void(const QString& Text)> Handler);

// A failure that no action of the user's raised (at start, at an end that
// no one watches: a signal, the display gone) is no box, which would hold
// everything until someone answered it: it is said in the log and in a
// desktop notification, and nothing waits on it. Tests replace it.
void ReportQuietly(const QString& Message);
void SetQuietReportHandler(std::function<void(const QString& Text)> Handler);
// Before the process ends: the notifications are handed over first, a
// second each at most.
void SettleQuietReports();

// Runs an event handler; an exception that leaves it is reported and the
// program carries on with the next event.
template <class F>
void CallHandler(F&& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    ShowErrorBox(QString::fromUtf8(E.what()));
  }
}
