#include "platform/gnome/GnomeExtensionAdvice.h"

#include "support/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <memory>

namespace {

const QString Uuid = QStringLiteral("murel@murel.org");
const QString Enable = QStringLiteral("`gnome-extensions enable murel@murel.org`");
constexpr int Enabled = 1;
constexpr int Failed = 3;
constexpr int OutOfDate = 4;
// The shell answers at once unless it is in trouble.
constexpr int AskBound = 2000;

// The form a shell version takes: "43" (scripts) or "45" (ES modules).
QString FormFor(int Major) {
  if (Major == 43 || Major == 44) return QStringLiteral("43");
  if (Major >= 45 && Major <= 48) return QStringLiteral("45");
  return {};
}

QString FormOf(const QStringList& Versions) {
  for (const QString& Version : Versions)
    if (QString Form = FormFor(Version.section(u'.', 0, 0).toInt()); !Form.isEmpty()) return Form;
  return {};
}

QString Shells(const QString& Form) {
  return Form == u"43" ? QStringLiteral("GNOME Shell 43 and 44")
                       : QStringLiteral("GNOME Shell 45 to 48");
}

QString FormName(const QString& Form) { return QStringLiteral("the form for ") + Shells(Form); }

QString OtherForm(const QString& Form) {
  return Form == u"43" ? QStringLiteral("45") : QStringLiteral("43");
}

QString UserFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/gnome-shell/extensions/") + Uuid;
}

// How the other form takes the installed one's place for this user.
QString UseOtherForm(const QString& Folder, const QString& Other) {
  if (QDir::cleanPath(Folder) == QDir::cleanPath(UserFolder()))
    return QStringLiteral("replace the files of %1 with those of its forms/%2 folder")
        .arg(Folder, Other);
  return QStringLiteral("copy its forms/%1 folder to %2").arg(Other, UserFolder());
}

}  // namespace

QString GnomeExtensionAdvice(const TGnomeExtensionFacts& Facts) {
  const QString Found = QStringLiteral("and log out and in again.");
  const QString Then = Enable + QStringLiteral(", then ") +
                       (Facts.Wayland ? QStringLiteral("log out and in again.")
                                      : QStringLiteral("start Murel again."));
  QString Advice = QStringLiteral(
      "Murel's GNOME Shell extension is not running: without it the screen corner and the "
      "panel cannot appear above GNOME's top bar. ");
  if (Facts.Folder.isEmpty())
    return Advice + QStringLiteral(
                        "It is not installed: install Murel's package, or copy the build "
                        "folder's gnome-shell/extensions/%1 to %2, then enable it with %3 %4")
                        .arg(Uuid, UserFolder().section(u'/', 0, -2), Enable, Found);

  const QString Form = FormOf(Facts.Versions);
  const int Major = Facts.ShellVersion.section(u'.', 0, 0).toInt();
  const bool Fits = Major > 0 && Facts.Versions.contains(QString::number(Major));
  if (Facts.State == OutOfDate || (Major > 0 && !Fits)) {
    if (Major == 0 && !Form.isEmpty())
      return Advice + QStringLiteral(
                          "GNOME Shell takes the one in %1 (%2) as out of date: for %3, %4, then "
                          "enable it with %5 and log out and in again (neither form was made "
                          "for a GNOME Shell after 48).")
                          .arg(Facts.Folder, FormName(Form), Shells(OtherForm(Form)),
                               UseOtherForm(Facts.Folder, OtherForm(Form)), Enable);
    const QString Shell = QStringLiteral("GNOME Shell ") + Facts.ShellVersion;
    const QString Wanted = FormFor(Major);
    if (Form.isEmpty() || Wanted.isEmpty() || Wanted == Form)
      return Advice + QStringLiteral(
                          "The one in %1 lists GNOME Shell %2, and this is %3, which neither "
                          "of its forms was made for (GNOME Shell 43 and 44, 45 to 48): a later "
                          "Murel may bring one.")
                          .arg(Facts.Folder, Facts.Versions.join(QStringLiteral(", ")), Shell);
    return Advice + QStringLiteral(
                        "The one in %1 is %2, and this is %3: %4 (%5), or install a Murel "
                        "package built for this GNOME, then enable it with %6 %7")
                        .arg(Facts.Folder, FormName(Form), Shell,
                             UseOtherForm(Facts.Folder, Wanted), FormName(Wanted), Enable, Found);
  }
  const QString Which =
      Form.isEmpty() ? QStringLiteral("the one in %1").arg(Facts.Folder)
                     : QStringLiteral("the one in %1 (%2)").arg(Facts.Folder, FormName(Form));
  if (Facts.State == Failed)
    return Advice + QStringLiteral("GNOME Shell could not start %1: %2").arg(Which, Facts.Error);
  if (Facts.State == Enabled)
    return Advice + QStringLiteral(
                        "GNOME Shell has %1 enabled, but it was not on the session bus when "
                        "Murel started: start Murel again.")
                        .arg(Which);
  if (Facts.State == 0 && Major > 0)
    return Advice + QStringLiteral("GNOME Shell has not found %1 yet: enable it with %2 %3")
                        .arg(Which, Enable, Found);
  QString Enabling = QStringLiteral("It is %1: enable it with %2").arg(Which, Then);
  // Without the shell's version the user may need the other form.
  if (Major == 0 && !Form.isEmpty())
    Enabling += QStringLiteral(" For %1 instead, %2.")
                    .arg(Shells(OtherForm(Form)), UseOtherForm(Facts.Folder, OtherForm(Form)));
  return Advice + Enabling;
}

QString FindGnomeExtension() {
  const QString Found = QStandardPaths::locate(
      QStandardPaths::GenericDataLocation,
      QStringLiteral("gnome-shell/extensions/") + Uuid + QStringLiteral("/metadata.json"));
  return Found.isEmpty() ? QString() : Found.section(u'/', 0, -2);
}

QStringList GnomeExtensionVersions(const QString& Folder) {
  QFile File(Folder + QStringLiteral("/metadata.json"));
  if (!File.open(QIODevice::ReadOnly)) return {};
  QStringList Versions;
  const QJsonArray List = QJsonDocument::fromJson(File.readAll())
                              .object()
                              .value(QStringLiteral("shell-version"))
                              .toArray();
  for (const QJsonValue& Version : List) Versions << Version.toString();
  return Versions;
}

void WarnMissingGnomeExtension(QDBusConnection Bus, bool Wayland) {
  // Both answers, then one warning; the holder goes with it.
  struct TAsked {
    TGnomeExtensionFacts Facts;
    int Pending = 2;
    QObject* Holder = nullptr;
  };
  auto Asked = std::make_shared<TAsked>();
  Asked->Facts.Wayland = Wayland;
  Asked->Holder = new QObject(QCoreApplication::instance());
  const auto Answered = [Asked] {
    if (--Asked->Pending > 0) return;
    TGnomeExtensionFacts& Facts = Asked->Facts;
    if (Facts.Folder.isEmpty()) Facts.Folder = FindGnomeExtension();
    if (!Facts.Folder.isEmpty()) Facts.Versions = GnomeExtensionVersions(Facts.Folder);
    qCWarning(lcInput).noquote() << GnomeExtensionAdvice(Facts);
    Asked->Holder->deleteLater();
  };
  const QString Shell = QStringLiteral("org.gnome.Shell");
  const QString Path = QStringLiteral("/org/gnome/Shell");
  const QString Extensions = QStringLiteral("org.gnome.Shell.Extensions");

  QDBusMessage Info =
      QDBusMessage::createMethodCall(Shell, Path, Extensions, QStringLiteral("GetExtensionInfo"));
  Info.setArguments({Uuid});
  auto* InfoCall = new QDBusPendingCallWatcher(Bus.asyncCall(Info, AskBound), Asked->Holder);
  QObject::connect(
      InfoCall, &QDBusPendingCallWatcher::finished, Asked->Holder,
      [Asked, Answered](QDBusPendingCallWatcher* Call) {
        const QDBusMessage Reply = Call->reply();
        if (Reply.type() == QDBusMessage::ReplyMessage && !Reply.arguments().isEmpty()) {
          const auto Map = qdbus_cast<QVariantMap>(Reply.arguments().first());
          Asked->Facts.State = qRound(Map.value(QStringLiteral("state")).toDouble());
          Asked->Facts.Folder = Map.value(QStringLiteral("path")).toString();
          Asked->Facts.Error = Map.value(QStringLiteral("error")).toString();
        }
        Answered();
      });

  QDBusMessage Version = QDBusMessage::createMethodCall(
      Shell, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  Version.setArguments({Extensions, QStringLiteral("ShellVersion")});
  auto* VersionCall = new QDBusPendingCallWatcher(Bus.asyncCall(Version, AskBound), Asked->Holder);
  QObject::connect(
      VersionCall, &QDBusPendingCallWatcher::finished, Asked->Holder,
      [Asked, Answered](QDBusPendingCallWatcher* Call) {
        const QDBusMessage Reply = Call->reply();
        if (Reply.type() == QDBusMessage::ReplyMessage && !Reply.arguments().isEmpty())
          Asked->Facts.ShellVersion =
              qvariant_cast<QDBusVariant>(Reply.arguments().first()).variant().toString();
        Answered();
      });
}
