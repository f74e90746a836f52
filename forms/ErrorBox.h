#pragma once
// The report of an exception that escapes an event handler: a critical
// message box titled with the application title. Tests replace the box.
#include <QString>

#include <exception>
#include <functional>

// Text as shown: the message with a full stop appended unless it has one.
QString ErrorBoxText(const QString& Message);
void ShowErrorBox(const QString& Message);
// Replaces the box (tests); an empty function restores it.
void SetErrorBoxHandler(std::function<void(const QString& Text)> Handler);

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
