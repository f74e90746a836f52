#pragma once
#include <QString>

// The program's texts are Japanese; an English translation is compiled in.
// It applies when the user's interface language is not Japanese and the
// messages locale is not C or POSIX, so a Japanese desktop and a bare C
// session see the original texts.
//
// MessagesLocale: the first set of LC_ALL, LC_MESSAGES, LANG. Language: the
// LANGUAGE priority list ("en:ja"), which outranks the locale's language.
bool WantsEnglish(const QString& MessagesLocale, const QString& Language);
// Decides from the environment and installs the translation on the running
// application when it applies; true when it did.
bool InstallTranslation();
// The compiled English translation (for tests).
QString EnglishTranslationFile();
