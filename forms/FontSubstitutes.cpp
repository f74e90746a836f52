#include "forms/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

void RegisterFontSubstitutes() {
  // IPAGothic before its proportional twin: it is what fontconfig draws
  // Japanese text with where both are installed (the menu's kanji), so the
  // labels, the digits and the menu share one font file instead of two.
  // The panel's few Latin letters are as legible half-width.
  const QStringList Proportional = {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")};
  const QStringList Fixed = {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                             QStringLiteral("IPAPGothic"), QStringLiteral("VL Gothic"),
                             QStringLiteral("TakaoGothic")};
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), Proportional);
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), Fixed);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), Proportional);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), Fixed);
}
