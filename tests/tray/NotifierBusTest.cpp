// The notifier item and its menu on a real session bus of the test's own,
// read back as a panel in another process reads them.
#include "common/PrivateBus.h"
#include "tray/DBusMenu.h"
#include "tray/StatusNotifierItem.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

const QString WatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

bool Eventually(const std::function<bool()>& Condition) {
  QDeadlineTimer Deadline(5000);
  while (!Condition()) {
    if (Deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A watcher that answers whether a host is there only when the test says:
// until then it is as hung as a stopped panel.
class TWatcher : public QDBusVirtualObject {
 public:
  explicit TWatcher(QDBusConnection Bus) : FBus(std::move(Bus)) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection&) override {
    if (Message.member() == QLatin1String("Get")) {
      Questions << Message;
      return true;
    }
    if (Message.member() == QLatin1String("RegisterStatusNotifierItem")) {
      Items << Message.arguments().value(0).toString();
      FBus.send(Message.createReply());
      return true;
    }
    return false;
  }
  void Answer(bool HostRegistered) {
    for (const QDBusMessage& Question : std::as_const(Questions))
      FBus.send(Question.createReply(QVariant::fromValue(QDBusVariant(HostRegistered))));
    Questions.clear();
  }
  void Signal(const char* Name) {
    FBus.send(QDBusMessage::createSignal(WatcherPath, WatcherName, QLatin1String(Name)));
  }
  QList<QDBusMessage> Questions;
  QStringList Items;

 private:
  QDBusConnection FBus;
};

class NotifierBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Daemon.Start()) << "dbus-daemon: " << Daemon.Error().toStdString();
    Address = Daemon.Address();
    ++Round;
    ItemConnection = QStringLiteral("item-%1").arg(Round);
    WatcherConnection = QStringLiteral("watcher-%1").arg(Round);
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus(ItemConnection);
    QDBusConnection::disconnectFromBus(WatcherConnection);
    Daemon.Stop();
  }
  QDBusConnection Connect(const QString& Name) {
    return QDBusConnection::connectToBus(Address, Name);
  }

  // Runs Read on a thread of its own, as another process would, while this
  // thread answers on the bus.
  void FromOutside(const std::function<void(QDBusConnection&)>& Read) {
    std::atomic<bool> Done = false;
    const QString Name = QStringLiteral("reader-%1").arg(Round);
    std::thread Reader([&] {
      {
        QDBusConnection Bus = Connect(Name);
        Read(Bus);
      }
      QDBusConnection::disconnectFromBus(Name);
      Done = true;
    });
    while (!Done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    Reader.join();
  }

  TPrivateBus Daemon;
  QString Address;
  QString ItemConnection, WatcherConnection;
  static inline int Round = 0;
};

// The D-Bus signature of a value as read from the bus.
QString SignatureOf(const QVariant& Value) {
  if (Value.userType() == qMetaTypeId<QDBusArgument>())
    return Value.value<QDBusArgument>().currentSignature();
  return QString::fromLatin1(QDBusMetaType::typeToSignature(Value.metaType()));
}

// Nothing waits for the watcher: with the watcher hung, the item is made and
// the host stays unknown; the answer, a host leaving and the watcher leaving
// the bus each come through when they come.
TEST_F(NotifierBus, TheHostIsAskedWithoutWaiting) {
  QDBusConnection WatcherBus = Connect(WatcherConnection);
  TWatcher Watcher(WatcherBus);
  ASSERT_TRUE(WatcherBus.registerVirtualObject(WatcherPath, &Watcher));
  ASSERT_TRUE(WatcherBus.registerService(WatcherName));

  TStatusNotifierItem Item(Connect(ItemConnection), "Murel");
  int Changes = 0;
  QObject::connect(&Item, &TStatusNotifierItem::HostChanged, [&] { ++Changes; });
  ASSERT_TRUE(Eventually([&] { return !Watcher.Questions.isEmpty(); }));
  EXPECT_FALSE(Item.HostKnown());

  Watcher.Answer(true);
  ASSERT_TRUE(Eventually([&] { return Item.HostKnown(); }));
  EXPECT_TRUE(Item.HostRegistered());
  EXPECT_EQ(Changes, 1);
  Item.SetVisible(true);
  ASSERT_TRUE(Eventually([&] { return !Watcher.Items.isEmpty(); }));
  EXPECT_EQ(Watcher.Items, QStringList{Item.ServiceName()});

  Watcher.Signal("StatusNotifierHostUnregistered");
  ASSERT_TRUE(Eventually([&] { return !Watcher.Questions.isEmpty(); }));
  Watcher.Answer(false);
  ASSERT_TRUE(Eventually([&] { return !Item.HostRegistered(); }));
  EXPECT_EQ(Changes, 2);

  Watcher.Signal("StatusNotifierHostRegistered");
  ASSERT_TRUE(Eventually([&] { return !Watcher.Questions.isEmpty(); }));
  Watcher.Answer(true);
  ASSERT_TRUE(Eventually([&] { return Item.HostRegistered(); }));
  // Gone from the bus, the watcher is no host; the bus itself says so.
  WatcherBus.unregisterService(WatcherName);
  ASSERT_TRUE(Eventually([&] { return !Item.HostRegistered(); }));
  EXPECT_TRUE(Item.HostKnown());
}

// What a panel reads: the item's properties with their types, the menu's
// layout and items, errors for what is not there (and for requests larger
// than any host's), a click on Exit, and the wheel.
TEST_F(NotifierBus, APanelReadsTheItemAndItsMenu) {
  QMenu Menu;
  QAction* Always = Menu.addAction(QStringLiteral("常に表示(&V)"));
  Always->setCheckable(true);
  Always->setChecked(true);
  // Drawn here with a radio mark, as the program's own menu does.
  auto* Group = new QActionGroup(&Menu);
  Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  Group->addAction(Always);
  Menu.addAction(QStringLiteral("設定(&S)"));
  Menu.addSeparator();
  QAction* Exit = Menu.addAction(QStringLiteral("Exit"));
  int Exits = 0;
  QObject::connect(Exit, &QAction::triggered, [&] { ++Exits; });

  TStatusNotifierItem Item(Connect(ItemConnection), "Murel");
  QPixmap Red(16, 16);
  Red.fill(Qt::red);
  Item.SetIcon(QIcon(Red), "Murel 40");
  Item.SetMenu(&Menu);
  Item.SetVisible(true);
  QList<int> Wheel;
  QObject::connect(&Item, &TStatusNotifierItem::Wheeled, [&](int Delta) { Wheel << Delta; });
  const QString Service = Item.ServiceName();

  FromOutside([&](QDBusConnection& Bus) {
    QDBusInterface Properties(Service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                              Bus);
    const QDBusMessage All = Properties.call("GetAll", "org.kde.StatusNotifierItem");
    ASSERT_EQ(All.type(), QDBusMessage::ReplyMessage) << All.errorMessage().toStdString();
    const QVariantMap Values = qdbus_cast<QVariantMap>(All.arguments().value(0));
    const std::pair<const char*, const char*> Types[] = {
        {"Category", "s"},
        {"Id", "s"},
        {"Title", "s"},
        {"Status", "s"},
        {"WindowId", "i"},
        {"IconThemePath", "s"},
        {"Menu", "o"},
        {"ItemIsMenu", "b"},
        {"IconName", "s"},
        {"IconPixmap", "a(iiay)"},
        {"OverlayIconPixmap", "a(iiay)"},
        {"AttentionIconPixmap", "a(iiay)"},
        {"ToolTip", "(sa(iiay)ss)"},
    };
    for (const auto& [Name, Signature] : Types)
      EXPECT_EQ(SignatureOf(Values.value(Name)), Signature) << Name;
    EXPECT_EQ(Values.value("Title").toString(), "Murel");
    EXPECT_EQ(Values.value("Menu").value<QDBusObjectPath>().path(), "/MenuBar");
    const auto Tip = qdbus_cast<TSniToolTip>(Values.value("ToolTip"));
    EXPECT_EQ(Tip.Title, "Murel 40");

    QDBusInterface Dbusmenu(Service, "/MenuBar", "com.canonical.dbusmenu", Bus);
    const QDBusMessage Layout = Dbusmenu.call("GetLayout", 0, -1, QStringList());
    ASSERT_EQ(Layout.signature(), "u(ia{sv}av)") << Layout.errorMessage().toStdString();
    const auto Root = qdbus_cast<TDBusMenuLayoutItem>(Layout.arguments().value(1));
    ASSERT_EQ(Root.Children.size(), 4);
    const QVariantMap First = Root.Children[0].Properties;
    EXPECT_EQ(First.value("label").toString(), QStringLiteral("常に表示(_V)"));
    // A lone radio item would be drawn as one of a set of choices.
    EXPECT_EQ(First.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(First.value("toggle-state").toInt(), 1);
    EXPECT_EQ(Root.Children[2].Properties.value("type").toString(), "separator");

    const QDBusMessage Label = Dbusmenu.call("GetProperty", 2, "label");
    EXPECT_EQ(Label.arguments().value(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("設定(_S)"));
    // Asked for what is not there, the menu answers with an error.
    const std::tuple<const char*, QVariantList, const char*> Errors[] = {
        {"an unknown property", {2, "no-such-property"}, "GetProperty"},
        {"an unknown item", {99, "label"}, "GetProperty"},
        {"the layout of an unknown item", {99, 0, QStringList()}, "GetLayout"},
        {"an event of an unknown item",
         {99, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u},
         "Event"},
        {"more ids than any menu has",
         {QVariant::fromValue(QList<int>(100000, 1)), QStringList()},
         "GetGroupProperties"},
    };
    for (const auto& [What, Arguments, Method] : Errors) {
      const QDBusMessage Reply = Dbusmenu.callWithArgumentList(QDBus::Block, Method, Arguments);
      EXPECT_EQ(Reply.type(), QDBusMessage::ErrorMessage) << What;
      EXPECT_NE(Reply.errorName(), "org.freedesktop.DBus.Error.NoReply") << What;
    }
    // Each item that is there once, the others left out.
    const QDBusMessage Group = Dbusmenu.call(
        "GetGroupProperties", QVariant::fromValue(QList<int>{4, 4, 99, 1}), QStringList{"label"});
    const auto Items = qdbus_cast<TDBusMenuItemList>(Group.arguments().value(0));
    ASSERT_EQ(Items.size(), 2);
    EXPECT_EQ(Items[0].Id, 4);
    EXPECT_EQ(Items[0].Properties, (QVariantMap{{"label", "Exit"}}));
    EXPECT_EQ(Items[1].Id, 1);

    const QDBusMessage Click =
        Dbusmenu.call("Event", 4, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u);
    EXPECT_EQ(Click.type(), QDBusMessage::ReplyMessage) << Click.errorMessage().toStdString();

    // Qt's hosts send the wheel's angle, GTK's one per notch the other way.
    QDBusInterface Sni(Service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", Bus);
    for (const auto& [Delta, Orientation] : std::initializer_list<std::pair<int, const char*>>{
             {120, "Vertical"}, {-1, "vertical"}, {1, "vertical"}, {120, "horizontal"}})
      EXPECT_EQ(Sni.call("Scroll", Delta, Orientation).type(), QDBusMessage::ReplyMessage);
    // Plasma 6's call before each click is answered.
    EXPECT_EQ(Sni.call("ProvideXdgActivationToken", "token").type(), QDBusMessage::ReplyMessage);
  });
  EXPECT_TRUE(Eventually([&] { return Exits == 1 && Wheel.size() == 3; }));
  EXPECT_EQ(Wheel, (QList<int>{120, 120, -120}));
}

}  // namespace
