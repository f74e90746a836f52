/*
 * Builds a column of radio buttons whose button-group ids are their item indexes, and reports a
 * newly selected item through OnClick.
 */
#include "dialog/RadioGroup.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent), Buttons(new QButtonGroup(this)) {
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(4, 0, 2, 0);
  Column->setSpacing(0);
  for (int I = 0; I < Items.size(); ++I) {
    auto* Button = new QRadioButton(Items[I], this);
    // The id is the index, so checkedId serves directly as ItemIndex, with -1 when nothing is
    // checked.
    Buttons->addButton(Button, I);
    Button->installEventFilter(this);
    Column->addWidget(Button);
  }
  connect(Buttons, &QButtonGroup::idToggled, this, [this](int, bool Checked) {
    // Changing the selection toggles two buttons; only the one switched on runs OnClick.
    if (Checked && OnClick) OnClick();
  });
}

int TRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

int TRadioGroup::Count() const { return static_cast<int>(Buttons->buttons().size()); }

QRadioButton* TRadioGroup::Item(int Index) const {
  return static_cast<QRadioButton*>(Buttons->button(Index));
}

void TRadioGroup::SetItemIndex(int Value) {
  // An empty group clamps everything to -1, which equals its index, and returns below.
  Value = std::clamp(Value, -1, Count() - 1);
  if (Value == ItemIndex()) return;
  if (Value >= 0) {
    Item(Value)->setChecked(true);
    return;
  }
  // An exclusive group will not let its checked item go.
  Buttons->setExclusive(false);
  // There is a checked button here: the value is -1 and differs from the current index. Unchecking
  // it does not run OnClick.
  Buttons->checkedButton()->setChecked(false);
  Buttons->setExclusive(true);
}

// Tabbing into the group lands on its selected item, as a radio group should.
bool TRadioGroup::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusIn) {
    const Qt::FocusReason Reason = static_cast<QFocusEvent*>(Event)->reason();
    QAbstractButton* Checked = Buttons->checkedButton();
    if ((Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason) && Checked &&
        Checked != Watched)
      Checked->setFocus(Reason);
  }
  return QGroupBox::eventFilter(Watched, Event);
}
