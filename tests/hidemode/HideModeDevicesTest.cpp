// Hidden mode where keys and pointer come from the input devices (Wayland):
// reading recordings of them, the key and travel state, and a recorded
// session driving the panel, with the indicator at its fixed place.
#include "hidemode/HideModeFixture.h"
#include "platform/input/RecordedInput.h"
#include "platform/input/XkbKeyMap.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(RecordedEvents, AreReadFromTheRecordersLinesAndNothingElse) {
  const struct {
    const char* Line;
    std::optional<TRecordedEvent> Event;
  } Cases[] = {
      {"    - [  0, 100000,   1,  29,       1] # EV_KEY / KEY_LEFTCTRL    1",
       TRecordedEvent{100000, EV_KEY, KEY_LEFTCTRL, 1}},
      {"- [12, 5, 2, 0, -13]", TRecordedEvent{12000005, EV_REL, REL_X, -13}},
      {"  - [1, 0, 2, 1, 4]  \r", TRecordedEvent{1000000, EV_REL, REL_Y, 4}},
      {"  - evdev:", std::nullopt},
      {"    id: [17, 1, 1, 43841]", std::nullopt},
      {"# - [0, 0, 1, 29, 1]", std::nullopt},
      {"", std::nullopt},
      {"- [0, 0, 1, 29]", std::nullopt},
      {"- [0, 0, 1, 29, 1", std::nullopt},
      {"- [0, 0, 1, 29, 1] trailing", std::nullopt},
      {"- [0, 1000000, 1, 29, 1]", std::nullopt},
      {"- [-1, 0, 1, 29, 1]", std::nullopt},
      {"- [0, 0, 70000, 29, 1]", std::nullopt},
      {"- [2147483647, 999999, 1, 29, 1]", TRecordedEvent{2147483647999999, EV_KEY, 29, 1}},
      // Beyond any recording; its microseconds overflowed once.
      {"- [2147483648, 0, 1, 29, 1]", std::nullopt},
      {"- [9300000000000, 0, 1, 29, 1]", std::nullopt},
      {"- [9223372036854775807, 0, 1, 29, 1]", std::nullopt},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    const std::optional<TRecordedEvent> Event = ParseRecordedEvent(Case.Line);
    ASSERT_EQ(Event.has_value(), Case.Event.has_value());
    if (!Event) continue;
    EXPECT_EQ(Event->Microseconds, Case.Event->Microseconds);
    EXPECT_EQ(Event->Type, Case.Event->Type);
    EXPECT_EQ(Event->Code, Case.Event->Code);
    EXPECT_EQ(Event->Value, Case.Event->Value);
  }
}

// Collects the warnings logged while it lives.
struct TWarnings {
  TWarnings() {
    Current = this;
    Previous =
        qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Text) {
          if (Type == QtWarningMsg) Current->Lines << Text;
        });
  }
  ~TWarnings() { qInstallMessageHandler(Previous); }
  QStringList Lines;
  QtMessageHandler Previous;
  static inline TWarnings* Current = nullptr;
};

// Processes events until Done() holds, for 5 s at most.
template <typename F>
bool Await(F Done) {
  QDeadlineTimer Deadline(5000);
  while (!Done() && !Deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return Done();
}

// --replay-input: a file plays in time order; a pipe never holds up the
// start and plays as its writer sends; a device, a folder or a file larger
// than any recording is refused with the reason, never read.
TEST(RecordedInput, FilesAndPipesPlayAndNothingElseIsRead) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath("session.yml");
  QFile Out(File);
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write("  - [0, 2000, 2, 0, 5]\n  - [0, 1000, 1, 29, 1]\n");
  Out.close();
  {
    TWarnings Warnings;
    const auto Player = TRecordedInput::Open(File);
    ASSERT_TRUE(Player);
    EXPECT_TRUE(Await([&] { return Player->Input().Travel() == QPoint(5, 0); }));
    EXPECT_TRUE(Player->Input().IsDown(VK_CONTROL));
    EXPECT_TRUE(Warnings.Lines.isEmpty()) << Warnings.Lines.join('\n').toStdString();
  }

  // Nobody writes yet: Open returns at once.
  const QString Fifo = Dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  {
    TWarnings Warnings;
    const auto Player = TRecordedInput::Open(Fifo);
    ASSERT_TRUE(Player);
    EXPECT_EQ(Warnings.Lines, QStringList{"replaying input from " + Fifo +
                                          ", a pipe: its events play as they arrive"});
    const int Writer = ::open(QFile::encodeName(Fifo).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(Writer, 0);
    const char Line[] = "- [0, 0, 1, 29, 1]\n";
    ASSERT_EQ(::write(Writer, Line, sizeof Line - 1), ssize_t(sizeof Line - 1));
    ::close(Writer);
    EXPECT_TRUE(Await([&] { return Player->Input().IsDown(VK_CONTROL); }));
  }

  const QString Huge = Dir.filePath("huge.yml");
  ASSERT_TRUE(QFile(File).copy(Huge));
  ASSERT_TRUE(QFile::resize(Huge, 8LL << 30));  // sparse: 8 GiB said, nothing stored
  const QString Zero = Dir.filePath("zero");
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Zero));
  const struct {
    QString Path;
    const char* Why;
  } Refused[] = {
      {Zero, "it is a character device, not a file or a pipe"},
      {Dir.path(), "it is a folder, not a file or a pipe"},
      {Huge, "it is larger than 67108864 bytes, more than a recording holds"},
      {Dir.filePath("missing"), "No such file or directory"},
  };
  for (const auto& C : Refused) {
    TWarnings Warnings;
    EXPECT_FALSE(TRecordedInput::Open(C.Path));
    EXPECT_EQ(
        Warnings.Lines,
        QStringList{
            QStringLiteral("cannot replay input from %1: %2").arg(C.Path, QLatin1String(C.Why))});
  }
}

// A writer far ahead of the recorded times is left waiting: what is kept
// stays bounded however much it sends.
TEST(RecordedInput, APipeFarAheadOfItsTimesIsLeftUnread) {
  int Pipe[2];
  ASSERT_EQ(::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK), 0);
  const int OldStdin = ::dup(STDIN_FILENO);
  ::dup2(Pipe[0], STDIN_FILENO);
  ::close(Pipe[0]);
  auto Player = TRecordedInput::Open(QStringLiteral("-"));
  ASSERT_TRUE(Player);
  const QByteArray First = "- [0, 0, 2, 0, 1]\n";
  ASSERT_EQ(::write(Pipe[1], First.constData(), First.size()), First.size());
  // Due 1000 s after the first; writes of up to 4096 bytes are whole or none.
  const QByteArray Line = "- [1000, 0, 2, 0, 1]\n";
  const QByteArray Block = Line.repeated(4096 / Line.size());
  qint64 Sent = 0;
  QElapsedTimer Quiet;
  Quiet.start();
  // Until the pipe has stayed full for half a second.
  while (Quiet.elapsed() < 500) {
    if (::write(Pipe[1], Block.constData(), static_cast<size_t>(Block.size())) > 0) {
      Sent += Block.size();
      Quiet.restart();
    }
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(Player->Input().Travel(), QPoint(1, 0));
  Player.reset();
  ::close(Pipe[1]);
  ::dup2(OldStdin, STDIN_FILENO);
  ::close(OldStdin);
  // What was kept, what the pipe holds, and what one read takes past the
  // bound.
  EXPECT_GE(Sent, qint64(TRecordedInput::MaxPending) * Line.size());
  EXPECT_LE(Sent, qint64(TRecordedInput::MaxPending) * Line.size() + 65536 + 2 * 4096);
}

// A key is held while any device holds it; hidden mode hears of the keys it
// uses, and of motion only while Ctrl is down.
TEST(DeviceInput, KeysCountEveryDeviceAndOnlyWhatHiddenModeUsesIsKept) {
  TDeviceInput Input;
  EXPECT_TRUE(Input.Key(KEY_LEFTCTRL, true));
  EXPECT_TRUE(Input.Key(KEY_RIGHTCTRL, true));
  EXPECT_TRUE(Input.Key(KEY_LEFTCTRL, false));
  EXPECT_TRUE(Input.IsDown(VK_CONTROL)) << "the right Ctrl is still held";
  EXPECT_TRUE(Input.Key(KEY_RIGHTCTRL, false));
  EXPECT_FALSE(Input.IsDown(VK_CONTROL));
  EXPECT_FALSE(Input.Key(KEY_LEFTCTRL, false)) << "a release without its press";
  EXPECT_FALSE(Input.IsDown(VK_CONTROL));

  // Typing is neither kept nor reported.
  EXPECT_FALSE(Input.Key(KEY_A, true));
  EXPECT_TRUE(Input.Keys().none());
  EXPECT_FALSE(Input.Motion(3.4, 0)) << "motion without Ctrl";

  const struct {
    uint32_t Code;
    int Virtual;
  } Keys[] = {{KEY_RIGHTSHIFT, VK_SHIFT}, {KEY_RIGHTALT, VK_MENU}, {KEY_UP, VK_UP},
              {KEY_DOWN, VK_DOWN},        {KEY_M, VK_M},           {KEY_KPMINUS, VK_SUBTRACT}};
  for (const auto& Key : Keys) {
    Input.Key(Key.Code, true);
    EXPECT_TRUE(Input.IsDown(Key.Virtual)) << Key.Code;
  }
  Input.ReleaseAll();
  EXPECT_TRUE(Input.Keys().none());

  Input.Key(KEY_LEFTCTRL, true);
  EXPECT_TRUE(Input.Motion(0.4, -2.6));
  EXPECT_EQ(Input.Travel(), QPoint(4, -3));
  EXPECT_TRUE(Input.MoveTo({100.5, 20}));
  EXPECT_EQ(Input.Travel(), QPoint(101, 20));
}

// The keys that count follow the desktop's layout, as on X11: M where the
// layout has it, Caps Lock when it has been made a Ctrl.
TEST(DeviceInput, TheDesktopsLayoutSaysWhichKeysCount) {
  const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> Context(
      xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
  const struct {
    const char *Layout, *Options;
    uint32_t Code;
    int Virtual;  // 0: not kept
  } Cases[] = {
      {"us", "", KEY_M, VK_M},
      {"us", "", KEY_CAPSLOCK, 0},
      {"fr", "", KEY_SEMICOLON, VK_M},
      {"fr", "", KEY_M, 0},
      {"fr", "", KEY_LEFTCTRL, VK_CONTROL},
      {"us", "ctrl:nocaps", KEY_CAPSLOCK, VK_CONTROL},
      {"de", "", KEY_DOWN, VK_DOWN},
      {"de", "", KEY_KPMINUS, VK_SUBTRACT},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Layout << " " << Case.Options << ", key " << Case.Code);
    const xkb_rule_names Names{"evdev", "pc105", Case.Layout, "", Case.Options};
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> Keymap(
        xkb_keymap_new_from_names(Context.get(), &Names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    ASSERT_TRUE(Keymap);
    // As a compositor sends it: the keymap's text.
    const std::unique_ptr<char, decltype(&free)> Text(
        xkb_keymap_get_as_string(Keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), free);
    const std::optional<TKeyMap> Map = KeyMapFromText(QByteArray(Text.get()));
    ASSERT_TRUE(Map);
    TDeviceInput Input;
    Input.SetKeyMap(*Map);
    EXPECT_EQ(Input.VirtualKeyOf(Case.Code), Case.Virtual);
  }
  EXPECT_FALSE(KeyMapFromText("xkb_keymap { nonsense"));
}

using HideModeDevices = HideModeFixture;

// Plays the recording's events in time order and ticks the panel every
// 10 ms of its time.
class Replay {
 public:
  explicit Replay(const QString& Path) {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    while (!File.atEnd()) {
      const QByteArray Line = File.readLine();
      if (auto Event = ParseRecordedEvent({Line.constData(), static_cast<size_t>(Line.size())}))
        Events.push_back(*Event);
    }
    std::stable_sort(Events.begin(), Events.end(),
                     [](const auto& A, const auto& B) { return A.Microseconds < B.Microseconds; });
  }
  template <typename TickFn>
  void Until(int64_t Milliseconds, TFakePlatform& Desk, TickFn Tick) {
    for (; Now <= Milliseconds; Now += 10) {
      bool Changed = false;
      for (; Next < Events.size() && Events[Next].Microseconds <= Now * 1000; ++Next)
        Changed = ApplyRecordedEvent(Input, Events[Next]) || Changed;
      if (Changed) Desk.DevicesChanged();
      Tick();
    }
  }
  TDeviceInput Input;
  std::vector<TRecordedEvent> Events;

 private:
  size_t Next = 0;
  int64_t Now = 0;
};

TEST_F(HideModeDevices, ARecordedSessionSetsVolumeAndMuteWithTheIndicatorAtItsFixedPlace) {
  Start(50);
  Replay Session(QStringLiteral(MUREL_RECORDINGS_DIR "/ctrl-travel-mute.yml"));
  ASSERT_EQ(Session.Events.size(), 26u);
  const QPoint Place(960, 945);
  Desk.UseDevices(&Session.Input, Place);
  const auto Step = [this] { Tick(); };

  // Ctrl went down 7 px into the travel; the cursor itself never moved.
  Session.Until(150, Desk, Step);
  EXPECT_TRUE(IndicatorShown());
  EXPECT_EQ(IndicatorPos(), Place - QPoint(16, 18));
  EXPECT_EQ(Volume(), 50);

  // 25 px right of the start, and down, which moves nothing.
  Session.Until(650, Desk, Step);
  EXPECT_EQ(Volume(), 52);
  EXPECT_EQ(Digits(), QStringLiteral("052"));
  EXPECT_EQ(IndicatorPos(), Place - QPoint(16, 18));

  // M pressed once, its auto-repeat aside.
  Session.Until(1050, Desk, Step);
  EXPECT_TRUE(Muted());
  EXPECT_EQ(View->Color(), QColor(255, 0, 0));

  // Ctrl let go: motion no longer counts.
  Session.Until(1400, Desk, Step);
  EXPECT_FALSE(IndicatorShown());
  EXPECT_EQ(Volume(), 52);
  EXPECT_TRUE(Muted());
}

TEST_F(HideModeDevices, WithoutTheDevicesTheUserIsToldOnceHowToLetItSee) {
  Start(50);
  Desk.SeesInput = false;
  std::vector<QString> Told;
  static std::vector<QString>* Messages = &Told;
  const QtMessageHandler Previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& Text) { Messages->push_back(Text); });
  for (int I = 0; I < 5; ++I) Tick();
  qInstallMessageHandler(Previous);
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Told[0].contains(QStringLiteral("--read-input-devices"))) << Told[0].toStdString();
}

}  // namespace
