#pragma once
// How Qt is set up around the application object: the Wayland buffer
// integration and the theme are chosen before it exists, the desktop's
// font is followed once it does.

// No EGL or graphics driver on Wayland, title bars all the same.
void DrawWithoutGraphicsDriver();

// On GNOME, Qt's own GNOME theme rather than its GTK one, unless the user
// named one; true when it was chosen here (then the application, once made,
// is to be told to follow the desktop's settings again).
bool ChooseThemeWithoutGtk();

// The desktop's interface font, from its settings portal, asked without
// waiting.
void FollowDesktopFont();
