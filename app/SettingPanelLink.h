#pragma once
// The panel's side of the settings dialog's view of it (dialog/SettingPanel.h).
#include <memory>

class TForm_murelMain;
class TSettingPanel;

// The panel as the settings dialog edits it; Panel must outlive the result.
std::unique_ptr<TSettingPanel> SettingPanelOf(TForm_murelMain& Panel);
