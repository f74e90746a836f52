/*
 * Checks, without a bus, how a QMenu is turned into the data a tray host reads, and how an icon
 * becomes raw pixels. The label test covers the text conversion alone. The menu test reads one
 * layout snapshot, then sends clicks by item id and runs the event loop to let them take effect,
 * so its later checks depend on the state the earlier clicks left. The icon test is independent of
 * both.
 */
#include "tray/DBusMenu.h"
#include "tray/StatusNotifierItem.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TEST(DBusMenuLabel, MnemonicsBecomeUnderscoresAndUnderscoresDouble) {
  // A doubled ampersand is a literal one, so "A && B" yields "A & B" with no mnemonic, while a
  // lone "&" still turns into "_".
  const char* Cases[][2] = {{"常に表示(&V)", "常に表示(_V)"},
                            {"設定(&S)", "設定(_S)"},
                            {"Exit", "Exit"},
                            {"A && B", "A & B"},
                            {"snake_case", "snake__case"},
                            {"&", "_"}};
  for (const auto& Case : Cases)
    EXPECT_EQ(DBusMenuLabel(QString::fromUtf8(Case[0])), QString::fromUtf8(Case[1])) << Case[0];
}

// The tray menu as a host reads it: its items in order with their labels,
// a check mark that follows the action, a separator; a host's click
// triggers the action after the call has returned.
TEST(DBusMenu, PublishesTheMenuAndTriggersTheChosenAction) {
  QMenu Menu;
  QAction* Always = Menu.addAction(QStringLiteral("常に表示(&V)"));
  Always->setCheckable(true);
  auto* Group = new QActionGroup(&Menu);
  // ExclusiveOptional lets a lone checked action be unchecked again; the group must not change the
  // published toggle type from "checkmark".
  Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  Group->addAction(Always);
  Menu.addAction(QStringLiteral("設定(&S)"));
  Menu.addSeparator();
  QAction* Exit = Menu.addAction(QStringLiteral("Exit"));
  Exit->setEnabled(false);
  // Declared after Menu, so it is destroyed first and its pointer never outlives the menu.
  TDBusMenu Published(&Menu);

  const TDBusMenuLayoutItem Root = Published.Layout();
  // The root has id 0; the clicks below address its children as 1 to 4 in menu order, the
  // separator included.
  EXPECT_EQ(Root.Id, 0);
  EXPECT_EQ(Root.Properties.value("children-display").toString(), "submenu");
  ASSERT_EQ(Root.Children.size(), 4);
  EXPECT_EQ(Root.Children[0].Properties.value("label").toString(), QStringLiteral("常に表示(_V)"));
  EXPECT_EQ(Root.Children[0].Properties.value("toggle-type").toString(), "checkmark");
  EXPECT_EQ(Root.Children[0].Properties.value("toggle-state").toInt(), 0);
  EXPECT_EQ(Root.Children[1].Properties.value("label").toString(), QStringLiteral("設定(_S)"));
  EXPECT_FALSE(Root.Children[1].Properties.contains("toggle-type"));
  EXPECT_EQ(Root.Children[2].Properties.value("type").toString(), "separator");
  EXPECT_EQ(Root.Children[3].Properties.value("label").toString(), "Exit");
  EXPECT_FALSE(Root.Children[3].Properties.value("enabled").toBool());

  int Updates = 0;
  QObject::connect(&Published, &TDBusMenu::LayoutUpdated, [&] { ++Updates; });
  int Triggered = 0;
  QObject::connect(Always, &QAction::triggered, [&] { ++Triggered; });
  EXPECT_TRUE(Published.Click(1));
  // Still zero here: the trigger waits for the event loop.
  EXPECT_EQ(Triggered, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Triggered, 1);
  EXPECT_TRUE(Always->isChecked());
  EXPECT_GE(Updates, 1);
  EXPECT_EQ(Published.Properties(1).value("toggle-state").toInt(), 1);
  // A separator, a disabled item and an unknown id do nothing.
  int ExitTriggered = 0;
  QObject::connect(Exit, &QAction::triggered, [&] { ++ExitTriggered; });
  EXPECT_FALSE(Published.Click(3));
  EXPECT_FALSE(Published.Click(9));
  // A disabled item exists, so the click is accepted, yet the action does not fire.
  EXPECT_TRUE(Published.Click(4));
  QCoreApplication::processEvents();
  EXPECT_EQ(ExitTriggered, 0);
}

// The icon as a host gets it: ARGB32, most significant byte first.
TEST(SniPixmaps, AreArgbInNetworkByteOrder) {
  QPixmap Red(16, 16);
  Red.fill(QColor(255, 0, 0, 255));
  const TSniPixmapList List = SniPixmaps(QIcon(Red));
  ASSERT_FALSE(List.isEmpty());
  const TSniPixmap& First = List.first();
  EXPECT_EQ(First.Bytes.size(), First.Width * First.Height * 4);
  // The explicit length keeps the two zero bytes; without it the literal would end after
  // "\xff\xff". Opaque red is A=ff, R=ff, G=00, B=00.
  EXPECT_EQ(First.Bytes.left(4), QByteArray("\xff\xff\x00\x00", 4));
}

}  // namespace
