/*
 * Turns what is known about the installed extension and the running shell into advice for the
 * user. The facts are tested in a fixed order, from not installed through the wrong form, a failed
 * start and already enabled to merely not enabled, and the first case that holds supplies the
 * text. Two helpers at the end find the extension's folder and read the shell versions it lists,
 * which callers use to fill in the facts.
 */
#include "platform/gnome/GnomeExtensionAdvice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QString& Uuid = GnomeExtensionUuid;
const QString Enable = QStringLiteral("`gnome-extensions enable murel@murel.org`");
using namespace GnomeExtensionState;

// The form a shell version takes: "43" (scripts) or "45" (ES modules).
QString FormFor(int Major) {
  // Versions outside 43 to 48, and 0 from text that is no number, have no form and give an empty
  // string.
  if (Major == 43 || Major == 44) return QStringLiteral("43");
  if (Major >= 45 && Major <= 48) return QStringLiteral("45");
  return {};
}

// The first listed version that has a form decides: "45.2" is cut to 45 and gives "45".
QString FormOf(const QStringList& Versions) {
  for (const QString& Version : Versions)
    if (QString Form = FormFor(Version.section(u'.', 0, 0).toInt()); !Form.isEmpty()) return Form;
  return {};
}

// Whatever is not "43" is taken for "45", here and in OtherForm, so an empty form must be ruled
// out before calling either.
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
  // Both paths are cleaned first, so that a doubled or trailing slash does not make the same
  // folder look like another one.
  if (QDir::cleanPath(Folder) == QDir::cleanPath(UserFolder()))
    return QStringLiteral("replace the files of %1 with those of its forms/%2 folder")
        .arg(Folder, Other);
  return QStringLiteral("copy its forms/%1 folder to %2").arg(Other, UserFolder());
}

}  // namespace

TGnomeExtensionAdvice AdviseOnGnomeExtension(const TGnomeExtensionFacts& Facts) {
  // Files the shell has not seen yet are looked for only when it starts.
  const QString Found = QStringLiteral("and log out and in again.");
  if (Facts.Folder.isEmpty())
    return {QStringLiteral("It is not installed: install Murel's package, or copy the build "
                           "folder's gnome-shell/extensions/%1 to %2, then enable it with %3 %4")
                .arg(Uuid, UserFolder().section(u'/', 0, -2), Enable, Found)};

  // Major is 0 when the shell's version is empty or unreadable; the tests below take 0 as unknown.
  const QString Form = FormOf(Facts.Versions);
  const int Major = Facts.ShellVersion.section(u'.', 0, 0).toInt();
  // The match is on the whole text of the major number: "48.7" needs an entry "48", and an entry
  // "48.1" would not do.
  const bool Fits = Major > 0 && Facts.Versions.contains(QString::number(Major));
  // Tested before the failed and enabled states, so that a version mismatch is named first
  // whatever state the shell reports.
  if (Facts.State == OutOfDate || (Major > 0 && !Fits)) {
    if (Major == 0 && !Form.isEmpty())
      return {QStringLiteral("GNOME Shell takes the one in %1 (%2) as out of date: for %3, %4, "
                             "then enable it with %5 and log out and in again (neither form was "
                             "made for a GNOME Shell after 48).")
                  .arg(Facts.Folder, FormName(Form), Shells(OtherForm(Form)),
                       UseOtherForm(Facts.Folder, OtherForm(Form)), Enable)};
    const QString Shell = QStringLiteral("GNOME Shell ") + Facts.ShellVersion;
    const QString Wanted = FormFor(Major);
    // Changing forms helps only if the shell's form is known and differs from the installed one.
    // With 43 and 44 listed and shell 48.7, Form is "43" and Wanted "45", so the swap below is
    // advised; with shell 49 Wanted is empty and the advice ends here.
    if (Form.isEmpty() || Wanted.isEmpty() || Wanted == Form)
      return {QStringLiteral("The one in %1 lists GNOME Shell %2, and this is %3, which neither "
                             "of its forms was made for (GNOME Shell 43 and 44, 45 to 48): a "
                             "later Murel may bring one.")
                  .arg(Facts.Folder, Facts.Versions.join(QStringLiteral(", ")), Shell)};
    return {QStringLiteral("The one in %1 is %2, and this is %3: %4 (%5), or install a Murel "
                           "package built for this GNOME, then enable it with %6 %7")
                .arg(Facts.Folder, FormName(Form), Shell, UseOtherForm(Facts.Folder, Wanted),
                     FormName(Wanted), Enable, Found)};
  }
  const QString Which =
      Form.isEmpty() ? QStringLiteral("the one in %1").arg(Facts.Folder)
                     : QStringLiteral("the one in %1 (%2)").arg(Facts.Folder, FormName(Form));
  if (Facts.State == Failed)
    return {QStringLiteral("GNOME Shell could not start %1: %2").arg(Which, Facts.Error)};
  if (Facts.State == Enabled || Facts.State == Enabling)
    return {QStringLiteral("GNOME Shell has %1 enabled, but it is not on the session bus: Murel "
                           "takes it up as soon as it is (the shell's log says what keeps it).")
                .arg(Which)};
  // State 0 means unknown to the shell only if the shell answered. Without its version, 0 may just
  // be the default, and the general advice below is given instead.
  if (Facts.State == 0 && Major > 0)
    return {QStringLiteral("GNOME Shell has not found %1: it looks for extensions when it "
                           "starts. Log out and in again, then enable it with %2.")
                .arg(Which, Enable)};
  // From here on this name hides the state constant Enabling that was tested above.
  QString Enabling = QStringLiteral(
                         "It is %1, installed but not enabled: enable it with %2 or the Enable "
                         "button of Murel's notification, and Murel takes it up at once.")
                         .arg(Which, Enable);
  // Without the shell's version the user may need the other form.
  if (Major == 0 && !Form.isEmpty())
    Enabling += QStringLiteral(" For %1 instead, %2.")
                    .arg(Shells(OtherForm(Form)), UseOtherForm(Facts.Folder, OtherForm(Form)));
  // The one result that can set CanEnable: the returns above leave it false, and so does an
  // unknown shell version.
  return {Enabling, Major > 0};
}

QString GnomeExtensionAdvice(const TGnomeExtensionFacts& Facts, bool Left) {
  return (Left ? QStringLiteral("Murel's GNOME Shell extension stopped: ")
               : QStringLiteral("Murel's GNOME Shell extension is not running: ")) +
         QStringLiteral(
             "without it the screen corner, the panel and hidden mode cannot work on GNOME. ") +
         AdviseOnGnomeExtension(Facts).Details;
}

QString FindGnomeExtension() {
  // The user's data folder is searched before the system's. Cutting the last part of the path
  // found leaves the folder that holds metadata.json.
  const QString Found = QStandardPaths::locate(
      QStandardPaths::GenericDataLocation,
      QStringLiteral("gnome-shell/extensions/") + Uuid + QStringLiteral("/metadata.json"));
  return Found.isEmpty() ? QString() : Found.section(u'/', 0, -2);
}

QStringList GnomeExtensionVersions(const QString& Folder) {
  QFile File(Folder + QStringLiteral("/metadata.json"));
  if (!File.open(QIODevice::ReadOnly)) return {};
  QStringList Versions;
  // Broken JSON or a missing key ends in an empty list, not an error. An entry that is not a
  // string becomes an empty one, which matches no version.
  const QJsonArray List = QJsonDocument::fromJson(File.readAll())
                              .object()
                              .value(QStringLiteral("shell-version"))
                              .toArray();
  for (const QJsonValue& Version : List) Versions << Version.toString();
  return Versions;
}
