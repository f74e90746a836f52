#pragma once
// Logging categories, one per area, quiet below warnings unless turned on
// with QT_LOGGING_RULES (for example "murel.*=true"). Each logs one line
// when its state changes, never once per tick.
#include <QLoggingCategory>

// The sound device: which one is used, lost, found; alsa-lib's own messages
// at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcMixer)
// X11 input: raw input and pointer warps, and the polling used without them.
Q_DECLARE_LOGGING_CATEGORY(lcInput)
// The configuration file.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
// The notification-area icon and its host.
Q_DECLARE_LOGGING_CATEGORY(lcTray)
// Failures that no action of the user's raised, reported without a box.
Q_DECLARE_LOGGING_CATEGORY(lcReport)
