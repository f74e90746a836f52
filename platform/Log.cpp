/*
 * Defines the category once for every user of its header.
 */
#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcMixer, "murel.mixer", QtWarningMsg)
