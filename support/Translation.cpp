/*
 * Chooses the interface language from the environment and loads the compiled translation if
 * English is wanted. InstallTranslation finds the locale and leaves the decision to WantsEnglish,
 * which reads no environment itself.
 */
#include "support/Translation.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace {
bool IsCLocale(const QString& Name) {
  return Name.isEmpty() || Name == QLatin1String("C") || Name == QLatin1String("POSIX") ||
         Name.startsWith(QLatin1String("C."));
}
}  // namespace

bool WantsEnglish(const QString& MessagesLocale, const QString& Language) {
  // As gettext does, the C locale ignores LANGUAGE.
  if (IsCLocale(MessagesLocale)) return false;
  QString First = MessagesLocale;
  // Only the first non-empty entry counts: "en:ja" means English, ":ja" Japanese.
  for (const QString& Entry : Language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    First = Entry;
    break;
  }
  return !(First == QLatin1String("ja") || First.startsWith(QLatin1String("ja_")) ||
           First.startsWith(QLatin1String("ja.")) || First.startsWith(QLatin1String("ja@")));
}

QString EnglishTranslationFile() { return QStringLiteral(":/i18n/murel_en.qm"); }

bool InstallTranslation() {
  QString Locale;
  for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    Locale = qEnvironmentVariable(Name);
    // An empty variable counts as unset. If all three are, Locale stays empty, which IsCLocale
    // takes as C.
    if (!Locale.isEmpty()) break;
  }
  if (!WantsEnglish(Locale, qEnvironmentVariable("LANGUAGE"))) return false;
  // The application must already exist; as parent it owns the translator.
  auto* English = new QTranslator(QCoreApplication::instance());
  if (!English->load(EnglishTranslationFile())) {
    delete English;
    return false;
  }
  return QCoreApplication::installTranslator(English);
}
