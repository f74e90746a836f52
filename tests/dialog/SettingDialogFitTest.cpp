// The dialog's texts in the faces that stand in for its Japanese ones: each
// is shown whole, and inside the group box it belongs to.
#include "DialogFixture.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QSlider>

namespace {

using SettingDialogFit = DialogFixture;

// What a control needs for its text to be drawn whole.
int Needed(const QWidget* Control) {
  if (const auto* Group = qobject_cast<const TRadioGroup*>(Control))
    return Group->minimumSizeHint().width();
  return Control->sizeHint().width();
}

TEST_F(SettingDialogFit, EveryTextIsWholeAndInsideItsGroupBox) {
  CreateBoth();
  ShowDialog();
  // Measured in a substitute, not in whatever face stands in when none is
  // installed.
  const QString Face = QFontInfo(Dialog->Label4->font()).family();
  ASSERT_TRUE(QStringList({"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"}).contains(Face))
      << Face.toStdString();
  // The texts that change at their widest.
  Dialog->TrackBar_ShowTime->setValue(10);
  Dialog->TrackBar_HideTime->setValue(10);
  Dialog->TrackBar_VolumeDistance->setValue(30);

  QList<QWidget*> Texts;
  for (QLabel* Label : Dialog->findChildren<QLabel*>()) Texts << Label;
  for (QCheckBox* Box : Dialog->findChildren<QCheckBox*>()) Texts << Box;
  for (TRadioGroup* Group : Dialog->findChildren<TRadioGroup*>()) Texts << Group;
  int Inside = 0;
  for (const QWidget* Control : Texts) {
    const std::string Name = Control->objectName().toStdString();
    EXPECT_GE(Control->width(), Needed(Control)) << Name;
    const auto* Box = qobject_cast<const QGroupBox*>(Control->parentWidget());
    if (!Box) continue;
    ++Inside;
    // Clear of the frame's line on either side.
    EXPECT_TRUE(Box->rect().adjusted(2, 0, -2, 0).contains(Control->geometry()))
        << Name << " ends at " << Control->geometry().right() << " in "
        << Box->objectName().toStdString() << " of width " << Box->width();
  }
  EXPECT_EQ(Inside, Texts.size() - 1);  // CheckBox_HideMode stands on the form
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

}  // namespace
