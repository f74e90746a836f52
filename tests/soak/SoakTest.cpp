// One simulated hour of the 10 ms tick on the scripted desktop and mixer,
// through a seeded mix of what a day at the desk does to the program: cursor
// travel and rest, visits to the corner with the meter, the wheel and the
// mute box, hidden-mode activations with the arrows and the mute key,
// changes made by other programs, failing value operations, and a device
// that goes away and comes back. After every episode nothing may be stuck;
// at the end the heap in use must be where it was after the warm-up, and
// the error boxes exactly the ones the failures called for.
#include <malloc.h>

#include <QCheckBox>
#include <QLabel>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "hidemode/HideModeFixture.h"
#include "mixer/Mixers.h"

#if defined(__SANITIZE_ADDRESS__)
#define MUREL_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MUREL_SOAK_ASAN 1
#endif
#endif
#ifdef MUREL_SOAK_ASAN
// From the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of heap in use; AddressSanitizer's allocator is not seen by mallinfo2.
size_t HeapInUse() {
#ifdef MUREL_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

constexpr int HourOfTicks = 360000;
constexpr int WarmUpTicks = HourOfTicks / 10;
// Qt's caches (fonts, glyphs, style) settle during the warm-up; what is
// left is allocator rounding, far below one byte per tick.
constexpr size_t HeapSlack = 64 * 1024;

const QPoint Away{800, 500};

class Soak : public HideModeFixture {
 protected:
  void Step() {
    if (Panel->Timer1->Enabled()) ++AwakeTicks;
    Tick();
    ++Ticks;
  }
  void Steps(int Count) {
    for (int I = 0; I < Count; ++I) Step();
  }
  int Uniform(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }
  QPoint Anywhere() { return {Uniform(300, 1900), Uniform(100, 1070)}; }
  TFakeDevice& Device() { return Driver.Devices[0]; }

  // An error box is expected for each failure the script makes; its text
  // must be the failure's.
  void ExpectError(uint32_t Code) {
    ++ExpectedErrors;
    ExpectedText = QString::fromStdString(MixerErrorText(Code));
  }

  // What must hold between episodes.
  void CheckSettled() {
    ASSERT_FALSE(View->isVisible()) << "indicator shown with Ctrl up";
    ASSERT_EQ(ErrorCount, ExpectedErrors) << Unexpected.toStdString();
    if (Panel->Recovering()) {
      ASSERT_EQ(Panel->Label_VolVal->text(), "-1");
      return;
    }
    ASSERT_EQ(Panel->Mixer1->GetMasterVolume(), Volume);
    ASSERT_EQ(Panel->Label_VolVal->text(), QString::number(Volume));
    ASSERT_EQ(Panel->Mixer1->GetMasterMute(), Muted);
    ASSERT_EQ(Panel->CheckBox_Mute->isChecked(), Muted);
    ASSERT_EQ(Panel->Label_Mute->text(), Muted ? "Mute On" : "Mute Off");
  }

 public:
  // The episodes; public, so that the test can pick them from a table.
  void Travel() {
    QPoint P = Anywhere();
    for (int I = Uniform(50, 300); I > 0; --I) {
      P += QPoint(Uniform(-15, 15), Uniform(-15, 15));
      P.setX(std::clamp(P.x(), 300, 1919));
      P.setY(std::clamp(P.y(), 100, 1079));
      Desk.SetCursor(P);
      Step();
    }
  }

  // The cursor stays put: the tick goes to sleep.
  void Rest() {
    Steps(Uniform(100, 3000));
    ASSERT_TRUE(Panel->Asleep()) << "the tick never slept";
  }

  void Wheel(int Delta) {
    QWheelEvent Event(QPointF(40, 60), QPointF(40, 60), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Panel.get(), &Event);
    QCoreApplication::processEvents();
  }

  void CornerVisit() {
    Desk.SetCursor(0, 0);
    for (int I = 0; I < 50 && !(Panel->PanelOpen() && Mapped()); ++I) Step();
    ASSERT_TRUE(Panel->PanelOpen() && Mapped()) << "the panel did not open";
    for (int Action = Uniform(1, 4); Action > 0; --Action) {
      switch (Uniform(0, 3)) {
        case 0: {  // columns of the meter whose volumes are known
          static const struct {
            int X, Volume;
          } Points[] = {{72, 0}, {84, 8}, {152, 50}, {231, 99}, {232, 100}};
          const auto& Point = Points[Uniform(0, 4)];
          Desk.SetCursor(Point.X, 50);
          Steps(Uniform(1, 20));
          Volume = Point.Volume;
          break;
        }
        case 1:  // off the meter, on the background
          Desk.SetCursor(40, 60);
          Step();
          Wheel(120);
          Volume = std::min(Volume + 10, 100);
          break;
        case 2:
          Desk.SetCursor(40, 60);
          Step();
          Wheel(-120);
          Volume = std::max(Volume - 10, 0);
          break;
        case 3:
          Panel->CheckBox_Mute->click();
          QCoreApplication::processEvents();
          Muted = !Muted;
          break;
      }
    }
    Desk.SetCursor(Away);
    for (int I = 0; I < 50 && (Panel->PanelOpen() || Mapped()); ++I) Step();
    ASSERT_FALSE(Panel->PanelOpen() || Mapped()) << "the panel stayed open";
  }

  // Ctrl down, arrows, the mute key and travel along the axis, Ctrl up.
  void HiddenMode() {
    const QPoint Start = Anywhere();
    Desk.SetCursor(Start);
    Step();
    Desk.Press(VK_CONTROL);
    Step();
    ASSERT_TRUE(View->isVisible()) << "no indicator with Ctrl down";
    const int StartVolume = Volume;
    const auto Tap = [this](int Key) {
      Desk.Press(Key);
      Step();
      Desk.Release(Key);
      Step();
    };
    for (int I = Uniform(0, 3); I > 0; --I) {
      Tap(VK_UP);
      Volume = std::min(Volume + 1, 100);
    }
    for (int I = Uniform(0, 3); I > 0; --I) {
      Tap(VK_DOWN);
      Volume = std::max(Volume - 1, 0);
    }
    if (Uniform(0, 3) == 0) {
      Tap(VK_M);
      Muted = !Muted;
    }
    if (Uniform(0, 1) == 0) {
      // The volume follows the travel from where Ctrl went down, in steps
      // of VolumeDistance (10) pixels; travel across the axis alone is none.
      const int DX = Uniform(-250, 250);
      Desk.SetCursor(Start + QPoint(DX, Uniform(-3, 3)));
      Step();
      if (DX != 0) Volume = std::clamp(StartVolume + DX / 10, 0, 100);
    }
    Desk.Release(VK_CONTROL);
    Step();
  }

  void OutsideChange() {
    if (Uniform(0, 3) == 0) {
      Muted = !Muted;
      Driver.OutsideChange(Device(), Device().Mute(), {Muted ? 1u : 0u});
    } else {
      // A value other than the current one, so that a notification comes.
      Volume = (Volume + Uniform(1, 100)) % 101;
      Driver.OutsideChange(Device(), Device().Volume(), {ValueOf(Volume), ValueOf(Volume)});
    }
    Steps(Uniform(1, 50));
  }

  // Value operations fail for a while; reported once. A code saying the
  // device is gone shows no box: it drops the device and waits for it to
  // answer again.
  void Failure() {
    static const uint32_t Codes[] = {MMSYSERR_ERROR, MMSYSERR_INVALHANDLE, MMSYSERR_NOMEM,
                                     MMSYSERR_NODRIVER};
    const uint32_t Code = Codes[Uniform(0, 3)];
    Driver.Fail[fmGetControlDetails] = Code;
    if (Uniform(0, 1)) Driver.Fail[fmSetControlDetails] = Code;
    if (Code != MMSYSERR_NODRIVER) ExpectError(Code);
    Travel();
    Driver.Fail = {};
    if (Panel->Recovering()) {
      AwaitRecovery();
    } else {
      // A notification arms the report for the next failure.
      Volume = (Volume + Uniform(1, 100)) % 101;
      Driver.OutsideChange(Device(), Device().Volume(), {ValueOf(Volume), ValueOf(Volume)});
      QCoreApplication::processEvents();
    }
  }

  // The device goes away, the panel shows -1 while it is away, and it is
  // followed again once it is back.
  void DeviceLoss() {
    Driver.RemoveDevice(Device());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel->Recovering());
    for (int I = Uniform(1, 3); I > 0; --I) Uniform(0, 1) ? Travel() : Steps(Uniform(100, 1500));
    ASSERT_EQ(Panel->Label_VolVal->text(), "-1");
    Device().Gone = false;
    AwaitRecovery();
  }

  void AwaitRecovery() {
    // The longest back-off is 5 s.
    for (int I = 0; I < 600 && Panel->Recovering(); ++I) Step();
    ASSERT_FALSE(Panel->Recovering()) << "the device was not found again";
  }

 protected:
  std::mt19937 Random{20261215};
  int Ticks = 0;
  int AwakeTicks = 0;  // the others slept
  int Volume = 50;
  bool Muted = false;
  int ErrorCount = 0;
  int ExpectedErrors = 0;
  QString ExpectedText;
  QString Unexpected;
};

TEST_F(Soak, AnHourOfUseLeavesNothingStuckAndNoHeapBehind) {
  const auto Began = std::chrono::steady_clock::now();
  Start(Volume, QStringLiteral("ShowCount=100\nHideCount=200"));
  SetErrorBoxHandler([this](const QString& Text) {
    ++ErrorCount;
    if (!Text.startsWith(ExpectedText)) Unexpected = Text;
  });

  enum { eTravel, eRest, eCorner, eHidden, eOutside, eFailure, eLoss, eKinds };
  void (Soak::*const Run[eKinds])() = {&Soak::Travel,     &Soak::Rest,          &Soak::CornerVisit,
                                       &Soak::HiddenMode, &Soak::OutsideChange, &Soak::Failure,
                                       &Soak::DeviceLoss};
  // Relative frequencies of the episodes.
  std::discrete_distribution<int> Pick({30, 15, 20, 20, 10, 3, 2});
  int Episodes[eKinds] = {};
  size_t HeapAfterWarmUp = 0;
  while (Ticks < HourOfTicks) {
    const int Kind = Pick(Random);
    ++Episodes[Kind];
    (this->*Run[Kind])();
    if (HasFatalFailure()) break;
    CheckSettled();
    if (HasFatalFailure()) break;
    if (HeapAfterWarmUp == 0 && Ticks >= WarmUpTicks) HeapAfterWarmUp = HeapInUse();
  }
  ASSERT_FALSE(HasFatalFailure()) << "after " << Ticks << " ticks";
  QCoreApplication::processEvents();
  const size_t HeapAtEnd = HeapInUse();
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();

  std::printf(
      "soak: %d ticks (%.1f min simulated, %d awake) in %.1f s; episodes: %d travel, %d rest, %d "
      "corner, "
      "%d hidden mode, %d outside, %d failure, %d device loss\n"
      "soak: heap in use after warm-up %zu bytes, at the end %zu bytes (%+lld); "
      "error boxes %d, expected %d\n",
      Ticks, Ticks / 6000.0, AwakeTicks, Seconds, Episodes[eTravel], Episodes[eRest],
      Episodes[eCorner], Episodes[eHidden], Episodes[eOutside], Episodes[eFailure], Episodes[eLoss],
      HeapAfterWarmUp, HeapAtEnd,
      static_cast<long long>(HeapAtEnd) - static_cast<long long>(HeapAfterWarmUp), ErrorCount,
      ExpectedErrors);
  EXPECT_LE(HeapAtEnd, HeapAfterWarmUp + HeapSlack);
  EXPECT_EQ(ErrorCount, ExpectedErrors);
  EXPECT_TRUE(Unexpected.isEmpty()) << Unexpected.toStdString();
}

}  // namespace
