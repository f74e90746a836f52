#pragma once
// Logging categories, quiet below warnings unless turned on with
// QT_LOGGING_RULES (for example "murel.*.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMixer)
