#pragma once
// One panel on the scripted desktop and mixer, made once and kept for the
// run; a skin target writes its files into the skin folder, applies it the
// way the settings dialog does, paints the panel and goes back to the
// built-in look before the next input.
#include <QDir>
#include <QPainter>

#include "FuzzApplication.h"
#include "app/Unit_Main.h"
#include "fakes/FakeMixerDriver.h"
#include "fakes/FakePlatform.h"
#include "forms/ErrorBox.h"
#include "forms/FontSubstitutes.h"
#include "forms/TTimer.h"
#include "support/ProgramPath.h"

// The offscreen application with the program's fonts, timers that fire only
// when told and the program in the scratch folder, so that its configuration
// file is ScratchDir() + "murel.ini".
inline void StartPanelEnvironment() {
  StartApplication();
  RegisterFontSubstitutes();
  TTimer::SetManualDrive(true);
  SetProgramPath(ScratchDir() + QStringLiteral("murel"));
}

struct TFuzzPanel {
  TFakePlatform Desk;
  TFakeMixerDriver Driver;
  TForm_murelMain* Panel = nullptr;
  int Errors = 0;

  static TFuzzPanel& Get() {
    static TFuzzPanel* The = [] {
      StartPanelEnvironment();
      auto* P = new TFuzzPanel;
      SetErrorBoxHandler([P](const QString&) { ++P->Errors; });
      P->Driver.AddUsualDevice();
      P->Panel = new TForm_murelMain(&P->Driver);
      P->Panel->Settings.SkinDir = SkinDir();
      QDir().mkpath(SkinDir());
      return P;
    }();
    return *The;
  }

  static QString SkinDir() { return ScratchDir() + QStringLiteral("skin/"); }

  // Applies the skin folder, paints the panel at its full size and returns
  // the number of error boxes shown.
  int Apply() {
    Errors = 0;
    Panel->LoadSkin();
    Panel->SkinLoaded = true;
    QImage Canvas(Panel->PanelWidth, Panel->PanelHeight, QImage::Format_RGB32);
    if (!Canvas.isNull()) {
      Panel->resize(Canvas.size());
      Panel->render(&Canvas);
    }
    QCoreApplication::processEvents();
    return Errors;
  }

  void Restore() {
    Panel->RestoreDefaultSkin();
    QCoreApplication::processEvents();
    FUZZ_CHECK(Panel->PanelWidth == 256 && Panel->PanelHeight == 78);
  }
};
