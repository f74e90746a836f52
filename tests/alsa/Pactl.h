#pragma once
// pactl, the way another program changes the session's sound server.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// Runs pactl with Args and returns what it printed, trimmed.
inline QString Pactl(const QStringList& Args) {
  QProcess P;
  P.start("pactl", Args);
  P.waitForFinished(10000);
  EXPECT_EQ(P.exitCode(), 0) << Args.join(' ').toStdString();
  return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}
