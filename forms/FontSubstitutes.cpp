/*
 * Fills Qt's application-wide font substitution table with ordered fallback families for two
 * Japanese faces.
 */
#include "forms/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

void RegisterFontSubstitutes() {
  const QStringList Proportional = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")};
  const QStringList Fixed = {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                             QStringLiteral("IPAPGothic"), QStringLiteral("VL Gothic"),
                             QStringLiteral("TakaoGothic")};
  // The table is looked up by family name, so the Japanese and the English spelling of a face each
  // need an entry; earlier families in a list are preferred.
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), Proportional);
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), Fixed);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), Proportional);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), Fixed);
}
