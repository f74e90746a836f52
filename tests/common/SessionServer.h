#pragma once
// The sound server of the private session scripts/session.sh started, for
// the tests and benchmarks that stop it (MUREL_SESSION_DIR names its folder).
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <sys/types.h>

// 0 outside such a session.
inline pid_t SessionServerPid() {
  QFile Pids(qEnvironmentVariable("MUREL_SESSION_DIR") + "/pids");
  if (!Pids.open(QIODevice::ReadOnly)) return 0;
  const auto Found = QRegularExpression("^(?:pulseaudio|pipewire-pulse) (\\d+)$",
                                        QRegularExpression::MultilineOption)
                         .match(QString::fromUtf8(Pids.readAll()));
  return Found.hasMatch() ? Found.captured(1).toInt() : 0;
}
