// Hidden mode where keys and pointer come from the input devices (Wayland):
// reading recordings of them, the key and travel state, and a recorded
// session driving the panel, with the indicator at its fixed place.
#include "hidemode/HideModeFixture.h"
#include "platform/input/XkbKeyMap.h"

#include <QFile>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <linux/input-event-codes.h>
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
