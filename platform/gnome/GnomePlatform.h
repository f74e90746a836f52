#pragma once
// Services on GNOME, where Murel's shell extension (org.murel.Shell on the
// session bus) shows the forms in the shell's top chrome, keeps the corner's
// sensor and reports the pointer. Nothing here waits on the shell: every
// call is asynchronous, and a shell that hangs only delays its own picture.
// The extension may come and go (the shell restarts, the extension is turned
// off and on): when it comes back it is given the hot spot, the surfaces and
// the watch again.
#include "platform/QtPlatform.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>

class QDBusMessage;
class TGnomeExtensionNotice;
class TGnomeSurface;
class TInputDevices;

class TGnomePlatform : public TQtPlatform {
 public:
  static const QString ShellService;
  static const QString OwnService;
  static const QString GnomeShellService;

  // Talks to the extension over Bus, whether or not it is there yet, and
  // only to the shell's own connection; queues for Murel's name there.
  explicit TGnomePlatform(QDBusConnection Bus);
  ~TGnomePlatform() override;
  // The desktop is a GNOME session (XDG_CURRENT_DESKTOP).
  static bool IsGnomeSession();
  // From now on the user is told whenever the extension is missing (at
  // start, or gone for more than a moment) and when it is back. Called
  // before the event loop runs, so that the start's answer is heard.
  void TellUserAboutExtension();

  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;
  std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) override;
  std::unique_ptr<TFormSurface> CreateFormSurface(QWidget* Form) override;
  bool PlacesPopupMenus() const override;
  void WatchHiddenMode(std::optional<THiddenKeys> Keys) override;
  bool SeesAllInput() const override { return true; }
  bool SeesKeys() const override { return Devices != nullptr; }
  bool ShowsTrayButton() const override { return true; }
  bool InputDevicesRequested() const override { return DevicesRequested; }
  void ReadInputDevices(const QString& Recording) override;

  // The extension is there and answers us: what is sent now is acted on.
  bool Connected() const { return Ready; }

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;
  bool SnapshotStale() override { return true; }

 private:
  friend class TGnomeSurface;
  friend class TGnomeInputWatch;
  class TBusSide;

  // Sends a method call to the extension; Done, if any, is given the answer
  // (or the error) whenever it comes, unless the extension went meanwhile.
  void Call(const QString& Method, const QList<QVariant>& Args,
            std::function<void(const QDBusMessage&)> Done = {});
  void SetHotSpot(std::optional<QPoint> HotSpot);
  void SurfaceChanged();
  void AddSurface(TGnomeSurface* Surface);
  void RemoveSurface(TGnomeSurface* Surface);
  void RequestName();
  void AskOwners();
  void OwnersKnown(const QString& Extension, const QString& Shell);
  void ShellOwner(const QString& Owner);
  void ShellGone();
  void NameOwned(bool Owned);
  void Signal(const QDBusMessage& Message);
  void PointerReport(QPoint Pos, uint32_t Modifiers);
  // Tells the extension everything again, as to a newcomer.
  void SendAll();
  void SendHotSpot();
  void UpdateWatch(bool Force = false);
  void Notify();
  void ExtensionThere(bool There);

  QDBusConnection Bus;
  std::unique_ptr<TBusSide> Side;
  // The extension's connection: the one that owns both its name and
  // org.gnome.Shell; empty while there is none.
  QString ShellUnique;
  // The owner of the extension's name last refused, warned of once.
  QString RefusedOwner;
  uint64_t OwnerQuestion = 0;
  // Murel is queued for its own name (or owns it).
  bool NameHeld = false;
  bool Ready = false;
  // Counts connections to the extension: answers to an earlier one are
  // stale.
  uint64_t Generation = 0;

  std::map<uint32_t, TGnomeSurface*> Surfaces;
  uint32_t NextId = 0;
  std::optional<QPoint> HotSpot;
  std::optional<THiddenKeys> HiddenKeys;
  std::pair<uint32_t, uint32_t> SentWatch{0, 0};
  bool WatchSent = false;

  // The last report of the pointer, none before the first.
  std::optional<QPoint> PointerPos;
  uint32_t Modifiers = 0;
  // The sensor said the pointer arrived, and no report has shown it
  // elsewhere since.
  bool AtHotSpot = false;

  std::unique_ptr<TGnomeExtensionNotice> ExtensionNotice;
  std::unique_ptr<TInputDevices> Devices;
  bool DevicesRequested = false;
  std::vector<std::pair<int, std::function<void()>>> Listeners;
  int NextListener = 0;
};
