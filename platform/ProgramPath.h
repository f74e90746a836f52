#pragma once
#include <QString>

// Full path of the running program file (tests may set another).
QString ProgramPath();
void SetProgramPath(const QString& Path);
// Its folder, ending in "/".
QString ProgramDir();
// The program file's name up to its first full stop, every letter after the
// first in lower case: "murel" gives "Murel".
QString ApplicationTitle();
// The configuration file: the program path with its extension replaced by
// ".ini" (appended when the name has none).
QString ConfigFilePath();
