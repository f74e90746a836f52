/*
 * Works out which actions a top screen corner triggers and how far the pointer is pushed back
 * there. The configuration texts are parsed in order into one map keyed by group and key, so a
 * later text overrides an earlier one key by key. The lookup then walks a table of effects chosen
 * by major version, letting a configured value replace the table's default, and finally adds the
 * action set for the corner itself. The major version comes from a separate parse of the support
 * information.
 */
#include "platform/wayland/KWinCorners.h"

#include <QRegularExpression>

#include <map>
#include <span>
#include <utility>

namespace {

using TConfig = std::map<std::pair<QByteArray, QByteArray>, QByteArray>;

// KDE's configuration format: [Group] lines and key=value lines; a key may
// carry a locale or flags in brackets (Key[$e]), comments start with #.
void Read(const QByteArray& Text, TConfig& Config) {
  // Starts empty for each text, so a group left open at the end of one file does not carry into
  // the next.
  QByteArray Group;
  for (QByteArray Line : Text.split('\n')) {
    Line = Line.trimmed();
    if (Line.isEmpty() || Line.startsWith('#')) continue;
    if (Line.startsWith('[')) {
      const qsizetype End = Line.indexOf(']');
      if (End > 0) Group = Line.mid(1, End - 1);
      continue;
    }
    const qsizetype Eq = Line.indexOf('=');
    if (Eq <= 0) continue;
    QByteArray Key = Line.left(Eq).trimmed();
    if (const qsizetype Flags = Key.indexOf('['); Flags > 0) {
      // "Key[$e]" is stored as "Key", while "Name[de]" is skipped so that a translation cannot
      // overwrite the plain value.
      if (!Key.mid(Flags).startsWith("[$")) continue;  // a translation
      Key = Key.left(Flags);
    }
    Config[{Group, Key}] = Line.mid(Eq + 1).trimmed();
  }
}

struct TEffectBorder {
  const char* Name;    // as the user sees it
  const char* Plugin;  // [Plugins] <Plugin>Enabled; nullptr: always there
  bool EnabledByDefault;
  const char* Group;
  const char* Key;
  int DefaultCorner;  // -1: none
};

// What a screen edge can start in KWin 5.27, with its defaults.
constexpr TEffectBorder KWin5Borders[] = {
    {"Present Windows", "windowview", true, "Effect-windowview", "BorderActivateAll", KWinTopLeft},
    {"Present Windows (current desktop)", "windowview", true, "Effect-windowview", "BorderActivate",
     -1},
    {"Present Windows (current application)", "windowview", true, "Effect-windowview",
     "BorderActivateClass", -1},
    {"Overview", "overview", true, "Effect-overview", "BorderActivate", -1},
    {"Desktop Grid", "desktopgrid", true, "Effect-desktopgrid", "BorderActivate", -1},
    {"Cube", "cube", false, "Effect-cube", "BorderActivate", -1},
    {"Window switching", nullptr, true, "TabBox", "BorderActivate", -1},
    {"Alternative window switching", nullptr, true, "TabBox", "BorderAlternativeActivate", -1},
};

// In KWin 6 (as 6.3 has them): Overview holds the top-left corner, the
// desktop grid is Overview's Grid, and the cube is no longer KWin's.
constexpr TEffectBorder KWin6Borders[] = {
    {"Overview", "overview", true, "Effect-overview", "BorderActivate", KWinTopLeft},
    {"Grid", "overview", true, "Effect-overview", "GridBorderActivate", -1},
    {"Present Windows", "windowview", true, "Effect-windowview", "BorderActivateAll", -1},
    {"Present Windows (current desktop)", "windowview", true, "Effect-windowview", "BorderActivate",
     -1},
    {"Present Windows (current application)", "windowview", true, "Effect-windowview",
     "BorderActivateClass", -1},
    {"Window switching", nullptr, true, "TabBox", "BorderActivate", -1},
    {"Alternative window switching", nullptr, true, "TabBox", "BorderAlternativeActivate", -1},
};

}  // namespace

TKWinCorner KWinCornerOf(const QList<QByteArray>& Configs, int Corner, int KWinMajor) {
  TConfig Config;
  for (const QByteArray& Text : Configs) Read(Text, Config);
  // Null means the key is absent and the default applies; a key present with an empty value gives
  // a non-null pointer. The pointers refer into Config, which must not change from here on.
  const auto Value = [&](const char* Group, const char* Key) -> const QByteArray* {
    const auto It = Config.find({Group, Key});
    return It == Config.end() ? nullptr : &It->second;
  };
  TKWinCorner Result;
  if (const QByteArray* V = Value("Windows", "ElectricBorderPushbackPixels")) {
    bool Ok = false;
    const int Pixels = V->toInt(&Ok);
    // A value that is no number, or a negative one, leaves the default of 1 in place.
    if (Ok && Pixels >= 0) Result.PushbackPixels = Pixels;
  }
  const std::span<const TEffectBorder> Borders =
      KWinMajor == 5 ? std::span<const TEffectBorder>(KWin5Borders) : KWin6Borders;
  for (const TEffectBorder& E : Borders) {
    bool Enabled = E.EnabledByDefault;
    if (const QByteArray* V =
            E.Plugin ? Value("Plugins", (QByteArray(E.Plugin) + "Enabled").constData()) : nullptr)
      Enabled = *V == "true";
    // A disabled effect is left out even if a border key still names this corner.
    if (!Enabled) continue;
    bool Here = E.DefaultCorner == Corner;
    if (const QByteArray* V = Value(E.Group, E.Key)) {
      // A key that is present replaces the default entirely. For corner 7, "1, 7" matches after
      // trimming, "9" does not, and an empty value splits into one empty item, so it clears a
      // default of 7.
      Here = false;
      for (const QByteArray& Item : V->split(','))
        Here = Here || Item.trimmed() == QByteArray::number(Corner);
    }
    if (Here)
      Result.Actions << QStringLiteral("%1 ([%2] %3)")
                            .arg(QLatin1String(E.Name), QLatin1String(E.Group),
                                 QLatin1String(E.Key));
  }
  // KWin's own actions: [ElectricBorders] TopLeft=ShowDesktop and the like.
  const char* Key = Corner == KWinTopLeft ? "TopLeft" : "TopRight";
  // Unlike the effects above, this has no default: an absent key, an empty value and "None" all
  // add nothing.
  if (const QByteArray* V = Value("ElectricBorders", Key); V && !V->isEmpty() && *V != "None")
    Result.Actions << QStringLiteral("%1 ([ElectricBorders] %2)")
                          .arg(QString::fromUtf8(*V), QLatin1String(Key));
  return Result;
}

int KWinMajorOf(const QString& SupportInformation) {
  // Multiline matching lets ^ find the version line anywhere in the text; "KWin version: 6.3.6"
  // captures "6". The pattern is static, so it is built only once.
  static const QRegularExpression Version(QStringLiteral("^KWin version: (\\d+)\\."),
                                          QRegularExpression::MultilineOption);
  const QRegularExpressionMatch Match = Version.match(SupportInformation);
  // The 0 for no match makes KWinCornerOf use the KWin 6 table, as does any number but 5.
  return Match.hasMatch() ? Match.captured(1).toInt() : 0;
}
