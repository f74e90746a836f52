#include "program/ProgramForms.h"

#include "app/SettingPanelLink.h"
#include "app/Unit_Main.h"
#include "dialog/SettingPanel.h"
#include "dialog/Unit_Setting.h"
#include "indicator/Unit_VolumeView.h"

TProgramForms::TProgramForms(std::unique_ptr<TForm_murelMain> Panel)
    : FPanel(std::move(Panel)), FView(std::make_unique<TVolumeView>(FPanel.get())) {
  FPanel->SetForms(nullptr, FView.get());
  FPanel->CreateFormSetting = [this] {
    FSetting = std::make_unique<TForm_Setting>(SettingPanelOf(*FPanel), &FDialogMemory);
    FSetting->OnClosed = [this] {
      QMetaObject::invokeMethod(
          FPanel.get(), [this] { DropClosedDialog(); }, Qt::QueuedConnection);
    };
    return FSetting.get();
  };
}

// Most runs open the dialog once or never: a closed one is destroyed, and
// the heap its widgets held goes back to the system with the heap trim the
// panel makes a while after a popup. What it showed stays in FDialogMemory,
// so a new one opens as the closed one would have.
void TProgramForms::DropClosedDialog() {
  if (!FSetting || FSetting->isVisible()) return;
  FPanel->SetForms(nullptr, FView.get());
  FSetting.reset();
  FPanel->PopupClosed();
}

TProgramForms::~TProgramForms() {
  FView.reset();
  FSetting.reset();
  FPanel->SetForms(nullptr, nullptr);
  FPanel->CreateFormSetting = nullptr;
  FPanel.reset();
}
