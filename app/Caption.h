#pragma once
#include <QLabel>

// Sets a label's text and sizes the label to it; an unchanged text costs
// nothing, so the tick may assign the same caption 100 times a second.
inline void SetCaption(QLabel* Label, const QString& Text) {
  if (Label->text() == Text) return;
  Label->setText(Text);
  Label->adjustSize();
}
