#pragma once
// What the user last saw of the settings dialog and its folder browser, kept
// outside them by an owner that lives for the run. A closed dialog may be
// destroyed to give its heap back; one built again with this memory opens as
// the closed one would have: its controls as they were left, so that showing
// it runs the handlers of those settings only that changed meanwhile (a
// ticked skin box is not ticked, and the skin applied, anew at every
// showing), and the browser where the user last left it.
#include <QRect>
#include <QString>

#include <map>
#include <optional>

struct TSettingDialogMemory {
  // By control name: check marks, slider positions and radio groups' items
  // as numbers, labels' texts. Empty until a dialog has been destroyed.
  std::map<QString, int> Values;
  std::map<QString, QString> Texts;
  // FormLeft, FormTop, FormWidth and FormHeight of the browser after its
  // last run; none before the first.
  std::optional<QRect> Browser;
};
