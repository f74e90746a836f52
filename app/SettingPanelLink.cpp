/*
 * Hands the settings dialog a TSettingPanel that forwards its calls straight to the live panel,
 * keeping no state of its own beyond a reference to it.
 */
#include "app/SettingPanelLink.h"

#include <QAction>

#include "app/Unit_Main.h"
#include "dialog/SettingPanel.h"
#include "forms/TTimer.h"

namespace {

class TSettingPanelLink final : public TSettingPanel {
 public:
  explicit TSettingPanelLink(TForm_murelMain& Panel) : Panel(Panel) {}

  // A reference to the panel's own settings, not a copy: what is written through it is in the
  // panel at once.
  TSettings& Settings() override { return Panel.Settings; }
  void LoadSkin() override { Panel.LoadSkin(); }
  void RestoreDefaultSkin() override { Panel.RestoreDefaultSkin(); }
  void PlaceControls(bool LeftCorner) override { Panel.PlaceControls(LeftCorner); }
  bool SkinLoaded() const override { return Panel.SkinLoaded; }
  void SetSkinLoaded(bool Loaded) override { Panel.SkinLoaded = Loaded; }
  bool AlwaysShowChecked() const override { return Panel.PopUp_AlwaysShow->isChecked(); }
  // QAction::setChecked emits toggled on a change but not triggered, so a handler tied to
  // triggered does not run from here.
  void SetAlwaysShowChecked(bool Checked) override { Panel.PopUp_AlwaysShow->setChecked(Checked); }
  void EnableHideTimer() override { Panel.Timer_Hide->SetEnabled(true); }
  void Wake() override { Panel.Wake(); }

 private:
  TForm_murelMain& Panel;
};

}  // namespace

std::unique_ptr<TSettingPanel> SettingPanelOf(TForm_murelMain& Panel) {
  return std::make_unique<TSettingPanelLink>(Panel);
}
