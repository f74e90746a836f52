#pragma once
// A titled box of radio items, one column, with an item index like the
// classic radio group: setting the index clamps it to -1 .. count-1 and runs
// OnClick only when an item becomes selected, from code as from the user.
#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent);

  int ItemIndex() const;
  void SetItemIndex(int Value);
  int Count() const;
  QRadioButton* Item(int Index) const;

  std::function<void()> OnClick;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QButtonGroup* Buttons;
};
