#pragma once
// The program's three forms: the panel, the settings dialog and the volume
// indicator. This is their one owner; they are destroyed in the reverse order
// of their creation (indicator, dialog, panel), so neither of the others
// outlives the panel they point to, and the panel never points to a freed one.
#include "dialog/SettingDialogMemory.h"

#include <memory>

class TForm_murelMain;
class TForm_Setting;
class TVolumeView;

class TProgramForms {
 public:
  // Takes the panel, creates the indicator beside it; the dialog is made when
  // it is asked for and destroyed once it is closed, its state kept here.
  explicit TProgramForms(std::unique_ptr<TForm_murelMain> Panel);
  ~TProgramForms();
  TProgramForms(const TProgramForms&) = delete;
  TProgramForms& operator=(const TProgramForms&) = delete;

  TForm_murelMain& Panel() const { return *FPanel; }

 private:
  void DropClosedDialog();
  std::unique_ptr<TForm_murelMain> FPanel;
  TSettingDialogMemory FDialogMemory;
  std::unique_ptr<TForm_Setting> FSetting;
  std::unique_ptr<TVolumeView> FView;
};
