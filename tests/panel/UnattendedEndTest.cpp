// An end no one watches (a logout's TERM, INT, HUP) with a configuration
// that cannot be written: the failure is reported quietly and the program
// ends; a box would hold it until the session manager gave up.
#include "common/PanelFixture.h"

#include <csignal>

namespace {

class UnattendedEnd : public PanelFixture {};

TEST_F(UnattendedEnd, ASignalsEndReportsARefusedWriteWithoutABox) {
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(Signal);
    SetProgramPath(Dir.path() + QStringLiteral("/murel"));
    Errors.clear();
    Quiet.clear();
    Create();
    // Nobody, root included, may create files in /proc.
    SetProgramPath(QStringLiteral("/proc/murel"));
    ::raise(Signal);
    for (int Pass = 0; Pass < 3; ++Pass) QCoreApplication::processEvents();
    EXPECT_TRUE(Panel->Closed());
    EXPECT_FALSE(Panel->Timer1->Enabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(Quiet, QStringList{QStringLiteral("/proc/murel.ini に書き込めません.")});
    Panel.reset();
  }
}

// The user's own Exit still asks: someone is there to read the box.
TEST_F(UnattendedEnd, TheUsersExitStillShowsTheBox) {
  Create();
  SetProgramPath(QStringLiteral("/proc/murel"));
  Panel->Exit1Click();
  EXPECT_TRUE(Panel->Closed());
  EXPECT_EQ(Errors, QStringList{QStringLiteral("/proc/murel.ini に書き込めません.")});
  EXPECT_TRUE(Quiet.isEmpty());
}

}  // namespace
