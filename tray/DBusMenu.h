#pragma once
// A QMenu published on the session bus as com.canonical.dbusmenu, the menu
// protocol of StatusNotifierItem hosts: the host draws the items itself
// (labels with their mnemonics, check marks, separators) and reports a
// chosen item back, which triggers its QAction here. Flat menus only: the
// tray menu has no submenus.
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QMenu;

// One node of the layout: (ia{sv}av).
struct TDBusMenuLayoutItem {
  int Id = 0;
  QVariantMap Properties;
  QList<TDBusMenuLayoutItem> Children;
};
// One item's properties: (ia{sv}).
struct TDBusMenuItem {
  int Id = 0;
  QVariantMap Properties;
};
// A property removal: (ias).
struct TDBusMenuItemKeys {
  int Id = 0;
  QStringList Names;
};
// One event of EventGroup: (isvu).
struct TDBusMenuEvent {
  int Id = 0;
  QString EventId;
  QDBusVariant Data;
  uint Timestamp = 0;
};
using TDBusMenuItemList = QList<TDBusMenuItem>;
using TDBusMenuItemKeysList = QList<TDBusMenuItemKeys>;
using TDBusMenuEventList = QList<TDBusMenuEvent>;

Q_DECLARE_METATYPE(TDBusMenuLayoutItem)
Q_DECLARE_METATYPE(TDBusMenuItem)
Q_DECLARE_METATYPE(TDBusMenuItemKeys)
Q_DECLARE_METATYPE(TDBusMenuEvent)

QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuLayoutItem& Item);
const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuLayoutItem& Item);
QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuItem& Item);
const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuItem& Item);
QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuItemKeys& Item);
const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuItemKeys& Item);
QDBusArgument& operator<<(QDBusArgument& Arg, const TDBusMenuEvent& Event);
const QDBusArgument& operator>>(const QDBusArgument& Arg, TDBusMenuEvent& Event);

// The label as dbusmenu writes it: "_" marks the mnemonic, "__" is a plain
// underscore ("常に表示(&V)" gives "常に表示(_V)", "&&" a plain "&").
QString DBusMenuLabel(const QString& Text);

// The menu's items: id 0 is the root, item I of the menu's actions has id
// I + 1. Read afresh on every call, so the host sees the current checks.
// The bus sets the call being answered on this object, not on its adaptor.
class TDBusMenu : public QObject, protected QDBusContext {
  Q_OBJECT
  friend class TDBusMenuAdaptor;

 public:
  explicit TDBusMenu(QMenu* Menu, QObject* Parent = nullptr);
  TDBusMenuLayoutItem Layout() const;
  // Empty for an id that names no item.
  QVariantMap Properties(int Id) const;
  bool HasItem(int Id) const;
  // The host chose item Id ("clicked"); false when there is no such item.
  bool Click(int Id);
  uint Revision() const { return FRevision; }

 signals:
  void LayoutUpdated(uint Revision, int Parent);

 private:
  QAction* ActionOf(int Id) const;
  QPointer<QMenu> FMenu;
  uint FRevision = 1;
};

// The bus face of TDBusMenu. A request naming an item or property that is
// not there, or more ids, names or events than any host sends, gets an
// error; an answer holds each item once, so its size is the menu's.
class TDBusMenuAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ Version)
  Q_PROPERTY(QString TextDirection READ TextDirection)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(QStringList IconThemePath READ IconThemePath)
 public:
  explicit TDBusMenuAdaptor(TDBusMenu* Menu);
  uint Version() const { return 3; }
  QString TextDirection() const { return QStringLiteral("ltr"); }
  QString Status() const { return QStringLiteral("normal"); }
  QStringList IconThemePath() const { return {}; }

 public slots:
  uint GetLayout(int ParentId, int RecursionDepth, const QStringList& PropertyNames,
                 TDBusMenuLayoutItem& Layout);
  TDBusMenuItemList GetGroupProperties(const QList<int>& Ids, const QStringList& PropertyNames);
  QDBusVariant GetProperty(int Id, const QString& Name);
  void Event(int Id, const QString& EventId, const QDBusVariant& Data, uint Timestamp);
  QList<int> EventGroup(const TDBusMenuEventList& Events);
  bool AboutToShow(int Id);
  QList<int> AboutToShowGroup(const QList<int>& Ids, QList<int>& IdErrors);

 signals:
  void ItemsPropertiesUpdated(const TDBusMenuItemList& Updated,
                              const TDBusMenuItemKeysList& Removed);
  void LayoutUpdated(uint Revision, int Parent);
  void ItemActivationRequested(int Id, uint Timestamp);

 private:
  void Refuse(QDBusError::ErrorType Type, const QString& Message);
  // False, with the error sent, when the request holds more than a host's.
  bool WithinBounds(qsizetype Count);
  bool KnownItem(int Id);
  TDBusMenu* FMenu;
};

// Registers the marshalling of the types above; safe to call again.
void RegisterDBusMenuTypes();
