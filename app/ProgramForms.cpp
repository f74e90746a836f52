/*
 * Owns the panel, its indicator and the settings dialog, which is built only when the panel calls
 * for it.
 */
#include "app/ProgramForms.h"

#include "app/SettingPanelLink.h"
#include "app/Unit_Main.h"
#include "dialog/SettingPanel.h"
#include "dialog/Unit_Setting.h"
#include "indicator/Unit_VolumeView.h"

TProgramForms::TProgramForms(std::unique_ptr<TForm_murelMain> Panel)
    : FPanel(std::move(Panel)), FView(std::make_unique<TVolumeView>(FPanel.get())) {
  FPanel->SetForms(nullptr, FView.get());
  FPanel->CreateFormSetting = [this] {
    // A repeated call destroys the earlier dialog, so pointers to it dangle.
    FSetting = std::make_unique<TForm_Setting>(SettingPanelOf(*FPanel));
    return FSetting.get();
  };
}

TProgramForms::~TProgramForms() {
  FView.reset();
  FSetting.reset();
  // Clears the panel's pointers to the freed forms before its destructor runs.
  FPanel->SetForms(nullptr, nullptr);
  FPanel->CreateFormSetting = nullptr;
  FPanel.reset();
}
