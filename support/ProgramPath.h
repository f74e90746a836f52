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
// The program's path with its extension replaced by ".ini" (appended when
// the name has none): the configuration file of the portable layout.
QString PortableConfigFilePath();
// The configuration file in use: the portable one when it exists, or when the
// program lives in a folder of the user's own (writable, outside /usr and
// /opt); otherwise $XDG_CONFIG_HOME/murel/murel.ini.
QString ConfigFilePath();
// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config. Without "/" at the end.
QString UserConfigHome();
// Where an installed copy keeps its shared data (skins), ending in "/":
// share/murel/ beside the bin/ folder the program is in.
QString InstalledDataDir();
// Where the skin folder browser starts: the program's folder in the portable
// layout; for an installed copy, whose sample skins lie in share/murel/ and
// the user's own anywhere, the file system's root.
QString SkinBrowseRoot();
// The default skin folder: the program's own img/ when it exists, else the
// installed sample skin, else (neither there) the program's img/ again.
QString DefaultSkinDir();
