// The dialog's state kept in and taken back from its memory. Taken back
// before the handlers are attached, so that it runs none; FormShow then
// runs those of the controls whose settings changed since.
#include "dialog/SettingDialogMemory.h"
#include "browser/plFileDialog.h"
#include "dialog/RadioGroup.h"
#include "dialog/Unit_Setting.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

// Runs from the destructor while the child controls still exist, since QWidget deletes them only
// after the derived destructor's body. Check boxes, sliders and radio groups share one map, so no
// two of them may have the same object name, or the later one overwrites the earlier.
void TForm_Setting::KeepState() const {
  if (!Memory) return;
  for (const QCheckBox* Box : findChildren<QCheckBox*>())
    Memory->Values[Box->objectName()] = Box->isChecked();
  for (const QSlider* Bar : findChildren<QSlider*>())
    Memory->Values[Bar->objectName()] = Bar->value();
  for (const TRadioGroup* Group : findChildren<TRadioGroup*>())
    Memory->Values[Group->objectName()] = Group->ItemIndex();
  for (const QLabel* Label : findChildren<QLabel*>())
    Memory->Texts[Label->objectName()] = Label->text();
  KeepBrowserPlace();
}

void TForm_Setting::RecallState() {
  if (!Memory) return;
  // No entry gives nullopt, which differs from a kept 0: the tests below ask only whether a value
  // is there, so a kept 0 still unticks a box, while a control without an entry stays as built.
  const auto Value = [this](const QObject* Control) {
    const auto Kept = Memory->Values.find(Control->objectName());
    return Kept == Memory->Values.end() ? std::nullopt : std::optional<int>(Kept->second);
  };
  for (QCheckBox* Box : findChildren<QCheckBox*>())
    if (const auto V = Value(Box)) Box->setChecked(*V != 0);
  for (QSlider* Bar : findChildren<QSlider*>())
    if (const auto V = Value(Bar)) Bar->setValue(*V);
  for (TRadioGroup* Group : findChildren<TRadioGroup*>())
    if (const auto V = Value(Group)) Group->SetItemIndex(*V);
  for (QLabel* Label : findChildren<QLabel*>()) {
    const auto Kept = Memory->Texts.find(Label->objectName());
    // An unchanged label is skipped, so adjustSize leaves its design-time bounds alone.
    if (Kept == Memory->Texts.end() || Kept->second == Label->text()) continue;
    Label->setText(Kept->second);
    Label->adjustSize();
  }
  RecallBrowserPlace();
}

void TForm_Setting::KeepBrowserPlace() const {
  // QRect takes a size here, not a second corner: 10, 20, 300, 200 reads back as width 300, though
  // right() would be 309.
  if (Memory)
    Memory->Browser = QRect(plBrowseFolder1->FormLeft, plBrowseFolder1->FormTop,
                            plBrowseFolder1->FormWidth(), plBrowseFolder1->FormHeight());
}

void TForm_Setting::RecallBrowserPlace() {
  if (!Memory || !Memory->Browser) return;
  plBrowseFolder1->FormLeft = Memory->Browser->x();
  plBrowseFolder1->FormTop = Memory->Browser->y();
  plBrowseFolder1->SetFormWidth(Memory->Browser->width());
  plBrowseFolder1->SetFormHeight(Memory->Browser->height());
}
