#pragma once
// A panel in hidden mode with its indicator, on the scripted desktop and
// mixer. The panel stays closed in its corner; the cursor works far from it.
#include "common/PanelFixture.h"
#include "indicator/DigitStrip.h"
#include "indicator/Unit_VolumeView.h"

class HideModeFixture : public PanelFixture {
 protected:
  // The usual device at Percent (none when Percent is negative), HideMode on
  // plus Keys, the cursor resting at Home, one idle tick.
  void Start(int Percent, const QString& Keys = {}) {
    if (Percent >= 0) Driver.AddUsualDevice(ValueOf(Percent), ValueOf(Percent));
    WriteIni(QStringLiteral("HideMode=1\n") + Keys);
    Create();
    View = std::make_unique<TVolumeView>(Panel.get());
    Panel->SetForms(nullptr, View.get());
    Desk.SetCursor(Home);
    Tick();
  }

  // Ctrl goes down at the cursor's place and one tick sees it.
  void Activate() {
    Desk.Press(VK_CONTROL);
    Tick();
  }
  void Deactivate() {
    Desk.Release(VK_CONTROL);
    Tick();
  }
  void MoveTo(QPoint Pos) {
    Desk.SetCursor(Pos);
    Tick();
  }
  void MoveBy(int DX, int DY) { MoveTo(Home + QPoint(DX, DY)); }
  // One tick with the key down, then one with it up.
  void Tap(int Key) {
    Desk.Press(Key);
    Tick();
    Desk.Release(Key);
    Tick();
  }
  // Another program sets the volume.
  void SetVolumeOutside(int Percent) {
    Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(),
                         {ValueOf(Percent), ValueOf(Percent)});
    QCoreApplication::processEvents();
  }

  int Volume() { return Panel->Mixer1->GetMasterVolume(); }
  bool Muted() { return Panel->Mixer1->GetMasterMute(); }
  bool IndicatorShown() const { return View->isVisible(); }
  QPoint IndicatorPos() const { return {View->Left(), View->Top()}; }

  // What the indicator shows, read from its pixels: a digit per place that
  // matches a cell of the built-in strip, "?" for any other block.
  QString Digits() const {
    const QImage Shown = View->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage Strip = BuiltInDigitStrip();
    QString Text;
    for (int Place = 0; Place < 3; ++Place) {
      QChar Found = QLatin1Char('?');
      for (int Digit = 0; Digit < 10 && Found == QLatin1Char('?'); ++Digit)
        if (Shown.copy(1 + Place * 10, 1, 10, 16) == Strip.copy(Digit * 10, 0, 10, 16))
          Found = QLatin1Char(static_cast<char>('0' + Digit));
      Text += Found;
    }
    return Text;
  }

  const QPoint Home{500, 500};
  // Declared after the panel's fixture, so it goes before the panel does.
  std::unique_ptr<TVolumeView> View;
};
