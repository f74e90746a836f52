/*
 * Answers a host's dbusmenu requests from a live QMenu and turns reported clicks into triggered
 * actions. TDBusMenuAdaptor takes the bus calls, checks their size and ids, and asks TDBusMenu,
 * which reads the QMenu's actions at that moment and stores no copy. A change to an action travels
 * the other way, as a LayoutUpdated signal with a new revision that the adaptor passes on. The
 * streaming operators define the wire form of the structures and must be registered before the bus
 * can carry them.
 */
#include "tray/DBusMenu.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMenu>
#include <QMetaObject>

namespace {
// More ids, names or events in one request than any menu has items or
// properties: a host never sends as many.
constexpr qsizetype MaxRequestCount = 256;
}  // namespace

// Writes a node and, by recursion, its children. Each child is wrapped in a variant because a
// D-Bus signature cannot contain itself.
QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuLayoutItem& Item) {
  Arg.beginStructure();
  Arg << Item.Id << Item.Properties;
  Arg.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const TDBusMenuLayoutItem& Child : Item.Children)
    Arg << QDBusVariant(QVariant::fromValue(Child));
  Arg.endArray();
  Arg.endStructure();
  return Arg;
}

// Reads the fields in the order the writer put them; the two must change together.
const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuLayoutItem& Item) {
  Arg.beginStructure();
  Arg >> Item.Id >> Item.Properties;
  Arg.beginArray();
  Item.Children.clear();
  while (!Arg.atEnd()) {
    QDBusVariant Child;
    Arg >> Child;
    // A child inside the variant is still marshalled, as a QDBusArgument; the cast enters this
    // operator again to read it.
    Item.Children << qdbus_cast<TDBusMenuLayoutItem>(Child.variant().value<QDBusArgument>());
  }
  Arg.endArray();
  Arg.endStructure();
  return Arg;
}

QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuItem& Item) {
  Arg.beginStructure();
  Arg << Item.Id << Item.Properties;
  Arg.endStructure();
  return Arg;
}

const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuItem& Item) {
  Arg.beginStructure();
  Arg >> Item.Id >> Item.Properties;
  Arg.endStructure();
  return Arg;
}

QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuItemKeys& Item) {
  Arg.beginStructure();
  Arg << Item.Id << Item.Names;
  Arg.endStructure();
  return Arg;
}

const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuItemKeys& Item) {
  Arg.beginStructure();
  Arg >> Item.Id >> Item.Names;
  Arg.endStructure();
  return Arg;
}

QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuEvent& Event) {
  Arg.beginStructure();
  Arg << Event.Id << Event.EventId << Event.Data << Event.Timestamp;
  Arg.endStructure();
  return Arg;
}

const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuEvent& Event) {
  Arg.beginStructure();
  Arg >> Event.Id >> Event.EventId >> Event.Data >> Event.Timestamp;
  Arg.endStructure();
  return Arg;
}

void RegisterDBusMenuTypes() {
  // The initialiser of a local static runs once, so later calls cost nothing.
  static const bool Registered = [] {
    qDBusRegisterMetaType<TDBusMenuLayoutItem>();
    qDBusRegisterMetaType<TDBusMenuItem>();
    qDBusRegisterMetaType<TDBusMenuItemList>();
    qDBusRegisterMetaType<TDBusMenuItemKeys>();
    qDBusRegisterMetaType<TDBusMenuItemKeysList>();
    qDBusRegisterMetaType<TDBusMenuEvent>();
    qDBusRegisterMetaType<TDBusMenuEventList>();
    // The bus finds a slot's types by the names its signature spells.
    qRegisterMetaType<TDBusMenuItemList>("TDBusMenuItemList");
    qRegisterMetaType<TDBusMenuItemKeysList>("TDBusMenuItemKeysList");
    qRegisterMetaType<TDBusMenuEventList>("TDBusMenuEventList");
    return true;
  }();
  (void)Registered;
}

// Turns Qt's mnemonic marks into those of dbusmenu: "Save && E&xit_now" becomes "Save &
// E_xit__now". Real underscores are doubled so that the host does not take them for marks.
QString DBusMenuLabel(const QString& Text) {
  QString Label;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text.at(I);
    if (C == QLatin1Char('&')) {
      // The bounds check comes first, so a lone "&" at the very end is not read past and becomes
      // "_".
      if (I + 1 < Text.size() && Text.at(I + 1) == QLatin1Char('&')) {
        Label += QLatin1Char('&');
        ++I;
      } else {
        Label += QLatin1Char('_');
      }
    } else if (C == QLatin1Char('_')) {
      Label += QStringLiteral("__");
    } else {
      Label += C;
    }
  }
  return Label;
}

TDBusMenu::TDBusMenu(QMenu* Menu, QObject* Parent) : QObject(Parent), FMenu(Menu) {
  RegisterDBusMenuTypes();
  if (!Menu) return;
  // A changed check or label: the host reads the layout again.
  const auto Changed = [this] { emit LayoutUpdated(++FRevision, 0); };
  for (QAction* Action : Menu->actions()) connect(Action, &QAction::changed, this, Changed);
}

// Ids are positions, not lasting names: with three actions, id 3 is the last one, and 0 or 4 gives
// null. The guarded pointer also gives null once the menu is destroyed.
QAction* TDBusMenu::ActionOf(int Id) const {
  if (!FMenu) return nullptr;
  const QList<QAction*> Actions = FMenu->actions();
  return Id >= 1 && Id <= Actions.size() ? Actions.at(Id - 1) : nullptr;
}

// The root counts as an item even when the menu is gone, so a host can still ask for an empty
// layout.
bool TDBusMenu::HasItem(int Id) const { return Id == 0 || ActionOf(Id) != nullptr; }

QVariantMap TDBusMenu::Properties(int Id) const {
  QVariantMap Map;
  if (Id == 0) {
    // Tells the host that the root has children to draw.
    Map.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return Map;
  }
  const QAction* Action = ActionOf(Id);
  if (!Action) return Map;
  if (Action->isSeparator()) {
    Map.insert(QStringLiteral("type"), QStringLiteral("separator"));
  } else {
    Map.insert(QStringLiteral("label"), DBusMenuLabel(Action->text()));
    if (Action->isCheckable()) {
      // A check mark even for an item drawn with a radio mark here: a host
      // draws a lone radio item as one of a set of choices.
      Map.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
      Map.insert(QStringLiteral("toggle-state"), Action->isChecked() ? 1 : 0);
    }
  }
  Map.insert(QStringLiteral("enabled"), Action->isEnabled());
  Map.insert(QStringLiteral("visible"), Action->isVisible());
  return Map;
}

TDBusMenuLayoutItem TDBusMenu::Layout() const {
  TDBusMenuLayoutItem Root{0, Properties(0), {}};
  // With the menu gone the count is 0, and the answer is a root without children.
  const int Count = FMenu ? static_cast<int>(FMenu->actions().size()) : 0;
  for (int Id = 1; Id <= Count; ++Id) Root.Children.push_back({Id, Properties(Id), {}});
  return Root;
}

bool TDBusMenu::Click(int Id) {
  QAction* Action = ActionOf(Id);
  if (!Action || Action->isSeparator()) return false;
  // After the bus call has been answered, as a click in a menu would come.
  QMetaObject::invokeMethod(
      Action,
      [Action] {
        // Checked on delivery, as the action may have been disabled since the click was queued.
        // Click itself returns true for a disabled item.
        if (Action->isEnabled()) Action->trigger();
      },
      Qt::QueuedConnection);
  return true;
}

TDBusMenuAdaptor::TDBusMenuAdaptor(TDBusMenu* Menu) : QDBusAbstractAdaptor(Menu), FMenu(Menu) {
  // Signals reach the bus from the adaptor, so the menu's own signal is repeated there.
  connect(Menu, &TDBusMenu::LayoutUpdated, this, &TDBusMenuAdaptor::LayoutUpdated);
}

// A direct call within the process has no message to answer, so nothing is sent then. After an
// error reply Qt does not send the slot's return value, so callers may return an empty one.
void TDBusMenuAdaptor::Refuse(QDBusError::ErrorType Type, const QString& Message) {
  if (FMenu->calledFromDBus()) FMenu->sendErrorReply(Type, Message);
}

bool TDBusMenuAdaptor::WithinBounds(qsizetype Count) {
  if (Count <= MaxRequestCount) return true;
  Refuse(QDBusError::LimitsExceeded,
         QStringLiteral("more than %1 entries in one request").arg(MaxRequestCount));
  return false;
}

bool TDBusMenuAdaptor::KnownItem(int Id) {
  if (FMenu->HasItem(Id)) return true;
  Refuse(QDBusError::InvalidArgs, QStringLiteral("no menu item %1").arg(Id));
  return false;
}

uint TDBusMenuAdaptor::GetLayout(int ParentId, int, const QStringList& PropertyNames,
                                 TDBusMenuLayoutItem& Layout) {
  // Stops at the first check that fails, so a request gets one error at most.
  if (!WithinBounds(PropertyNames.size()) || !KnownItem(ParentId)) return 0;
  Layout = FMenu->Layout();
  if (ParentId != 0) {
    // Items have no children of their own.
    Layout = {ParentId, FMenu->Properties(ParentId), {}};
  }
  return FMenu->Revision();
}

TDBusMenuItemList TDBusMenuAdaptor::GetGroupProperties(const QList<int>& Ids,
                                                       const QStringList& PropertyNames) {
  TDBusMenuItemList Items;
  if (!WithinBounds(Ids.size()) || !WithinBounds(PropertyNames.size())) return Items;
  // No names means every property. A name the item lacks is left out without an error, unlike in
  // GetProperty.
  const auto Wanted = [&](int Id) {
    QVariantMap All = FMenu->Properties(Id);
    if (PropertyNames.isEmpty()) return All;
    QVariantMap Some;
    for (const QString& Name : PropertyNames)
      if (All.contains(Name)) Some.insert(Name, All.value(Name));
    return Some;
  };
  // An empty list asks for every item, the root included.
  if (Ids.isEmpty()) {
    const TDBusMenuLayoutItem Root = FMenu->Layout();
    Items.push_back({0, Wanted(0)});
    for (const TDBusMenuLayoutItem& Child : Root.Children)
      Items.push_back({Child.Id, Wanted(Child.Id)});
  } else {
    // Ids that name no item are left out, and each item is answered once.
    QList<int> Answered;
    // For a menu of three items, the ids 2, 2, 99 give one entry, for item 2.
    for (int Id : Ids) {
      if (!FMenu->HasItem(Id) || Answered.contains(Id)) continue;
      Answered.push_back(Id);
      Items.push_back({Id, Wanted(Id)});
    }
  }
  return Items;
}

QDBusVariant TDBusMenuAdaptor::GetProperty(int Id, const QString& Name) {
  if (!KnownItem(Id)) return {};
  const QVariantMap Properties = FMenu->Properties(Id);
  const auto Found = Properties.constFind(Name);
  if (Found == Properties.cend()) {
    Refuse(QDBusError::InvalidArgs,
           QStringLiteral("menu item %1 has no property %2").arg(Id).arg(Name));
    return {};
  }
  return QDBusVariant(*Found);
}

void TDBusMenuAdaptor::Event(int Id, const QString& EventId, const QDBusVariant&, uint) {
  if (!KnownItem(Id)) return;
  // Other kinds of event for a known item are accepted and have no effect.
  if (EventId == QLatin1String("clicked")) FMenu->Click(Id);
}

// Handles the events in order and returns the ids that name no item; one wrong id does not stop
// the rest. A click on a separator does nothing and is not listed.
QList<int> TDBusMenuAdaptor::EventGroup(const TDBusMenuEventList& Events) {
  QList<int> Errors;
  if (!WithinBounds(Events.size())) return Errors;
  for (const TDBusMenuEvent& E : Events) {
    if (!FMenu->HasItem(E.Id))
      Errors << E.Id;
    else if (E.EventId == QLatin1String("clicked"))
      FMenu->Click(E.Id);
  }
  return Errors;
}

// Nothing is prepared on opening, since the layout is read from the menu on each request; false
// tells the host that it needs no update.
bool TDBusMenuAdaptor::AboutToShow(int) { return false; }

QList<int> TDBusMenuAdaptor::AboutToShowGroup(const QList<int>&, QList<int>& IdErrors) {
  IdErrors.clear();
  return {};
}
