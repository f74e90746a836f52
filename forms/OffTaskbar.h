#pragma once
// No window of the program has a button in the desktop's task bar: a window
// that a window manager takes in (the settings dialog, the folder browser,
// the error box) says so each time before it is mapped.
class QWidget;

void KeepOffTaskbarWhenShown(QWidget* Window);
