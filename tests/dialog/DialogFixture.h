#pragma once
// The settings dialog on a real panel, itself on the scripted desktop and
// mixer of PanelFixture.
#include "app/SettingPanelLink.h"
#include "common/PanelFixture.h"
#include "dialog/RadioGroup.h"
#include "dialog/SettingPanel.h"
#include "dialog/Unit_Setting.h"
#include "forms/FontSubstitutes.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

class DialogFixture : public PanelFixture {
 protected:
  DialogFixture() { RegisterFontSubstitutes(); }
  ~DialogFixture() override { Dialog.reset(); }

  TForm_Setting& CreateBoth() {
    Create();
    Dialog = std::make_unique<TForm_Setting>(SettingPanelOf(*Panel));
    Panel->SetForms(Dialog.get(), nullptr);
    return *Dialog;
  }
  // "設定(&S)" from the panel's menu.
  void ShowDialog() {
    Panel->Popup_SettingClick();
    QCoreApplication::processEvents();
  }
  QByteArray IniBytes() const {
    QFile File(IniPath());
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  }

  std::unique_ptr<TForm_Setting> Dialog;
};
