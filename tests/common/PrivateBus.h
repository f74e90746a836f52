/*
 * Start writes a bus configuration into a temporary folder, runs dbus-daemon on it and keeps the
 * address the daemon prints. Stop, which the destructor also calls, ends that process.
 */
#pragma once
// A session bus of the test's own (dbus-daemon) that starts no services.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TPrivateBus {
 public:
  TPrivateBus() = default;
  ~TPrivateBus() { Stop(); }
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;

  // False when the daemon did not come up; Error() says why.
  bool Start() {
    if (!Dir.isValid()) return false;
    const QString Config = Dir.filePath("bus.conf");
    QFile File(Config);
    if (!File.open(QIODevice::WriteOnly)) return false;
    File.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                   .arg(Dir.path())
                   .toUtf8());
    // Closing flushes the configuration to disk before the daemon reads it.
    File.close();
    // With --nofork the daemon stays the direct child process, the one Stop() can terminate.
    Daemon.start("dbus-daemon", {"--config-file=" + Config, "--nofork", "--print-address"});
    if (!Daemon.waitForStarted(5000) || !Daemon.waitForReadyRead(5000)) return false;
    FAddress = QString::fromUtf8(Daemon.readLine()).trimmed();
    return true;
  }
  void Stop() {
    if (Daemon.state() == QProcess::NotRunning) return;
    Daemon.terminate();
    Daemon.waitForFinished(5000);
  }
  const QString& Address() const { return FAddress; }
  QString Error() const { return Daemon.errorString(); }

 private:
  // Declared before Daemon and so destroyed after it: the folder with the socket outlives the
  // process.
  QTemporaryDir Dir;
  QProcess Daemon;
  QString FAddress;
};
