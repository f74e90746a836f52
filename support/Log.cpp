/*
 * Holds the one definition of each logging category, with warnings as the lowest level enabled by
 * default.
 */
#include "support/Log.h"

Q_LOGGING_CATEGORY(lcMixer, "murel.mixer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcInput, "murel.input", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "murel.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTray, "murel.tray", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReport, "murel.report", QtWarningMsg)
