#include "platform/wayland/WaylandPlatform.h"

#include "platform/input/InputDevices.h"
#include "platform/input/XkbKeyMap.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandConnection.h"
#include "support/Log.h"

namespace {

// Far below and to the right of any corner region.
constexpr QPoint Nowhere(32767, 32767);

// A surface that never maps: the panel where no layer shell exists.
class TNoSurface : public TFormSurface {
 public:
  void Place(QRect) override {}
  void SetHotSpot(std::optional<QPoint>) override {}
};

}  // namespace

// Pointer events over our surfaces, and what the input devices say.
class TInputWatch : public QObject {
 public:
  TInputWatch(TWaylandPlatform& Platform, std::function<void()> OnInput) : Platform(Platform) {
    if (Platform.Connection) ConnectionKey = Platform.Connection->AddInputListener(OnInput);
    DeviceKey = ++Platform.NextListener;
    Platform.DeviceListeners.emplace_back(DeviceKey, std::move(OnInput));
  }
  ~TInputWatch() override {
    if (Platform.Connection) Platform.Connection->RemoveInputListener(ConnectionKey);
    std::erase_if(Platform.DeviceListeners, [this](const auto& L) { return L.first == DeviceKey; });
  }

 private:
  TWaylandPlatform& Platform;
  int ConnectionKey = 0;
  int DeviceKey = 0;
};

TWaylandPlatform::TWaylandPlatform() : Connection(TWaylandConnection::Connect()) {
  if (Connection && Connection->HasLayerShell()) {
    // Qt asks its EGL integration whether it could draw window decorations,
    // which loads the GPU driver stack (45 MiB with a software renderer)
    // though everything here is drawn in software. Layer-shell compositors
    // decorate windows themselves or not at all. Read at the first window
    // shown, which comes after this.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
      qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    return;
  }
  qCWarning(lcInput).noquote()
      << "This Wayland compositor offers no layer shell (zwlr_layer_shell_v1), which the screen "
         "corner and the panel need: they are unavailable here. The tray menu and the settings "
         "still work where the desktop shows a tray, and hidden mode, without its indicator, "
         "where Murel may read the input devices (see murel --help).";
  Connection.reset();
}

TWaylandPlatform::~TWaylandPlatform() = default;

std::unique_ptr<QObject> TWaylandPlatform::WatchRawInput(std::function<void()> OnInput) {
  // Every pointer event that can change what the tick sees arrives over our
  // own surfaces or, when they are read, from the input devices.
  return std::make_unique<TInputWatch>(*this, std::move(OnInput));
}

std::unique_ptr<QObject> TWaylandPlatform::WatchWarps(std::function<void()>) {
  // A warp is reported as motion like any other.
  return std::make_unique<QObject>();
}

std::unique_ptr<TFormSurface> TWaylandPlatform::CreateFormSurface(QWidget* Form) {
  if (!Connection) return std::make_unique<TNoSurface>();
  return std::make_unique<TLayerSurface>(*Connection, Form);
}

void TWaylandPlatform::ReadInputDevices(const QString& Recording) {
  Devices = TInputDevices::Open(Recording, ScreenRect().size());
  if (!Devices) return;
  Devices->SetListener([this] { DevicesChanged(); });
  // The devices send keys by their place; which one is M, or a Ctrl, is the
  // desktop's layout's to say.
  if (Connection)
    Connection->WatchKeymap([this](const QByteArray& Text) {
      if (std::optional<TKeyMap> Map = KeyMapFromText(Text)) {
        Devices->SetKeyMap(std::move(*Map));
        DevicesChanged();
      } else {
        qCWarning(lcInput) << "the desktop's keymap does not compile: hidden mode keeps the keys "
                              "of a US layout";
      }
    });
}

void TWaylandPlatform::DevicesChanged() {
  // A copy: a listener may end its watch.
  const auto Listeners = DeviceListeners;
  for (const auto& [Key, Listener] : Listeners) Listener();
}

QPoint TWaylandPlatform::TravelPos() {
  return Devices ? Devices->Input().Travel() : GetCursorPos();
}

std::optional<QPoint> TWaylandPlatform::IndicatorPlace() {
  // Centred, in the lower part of the screen, where on-screen displays of
  // volume usually appear.
  const QRect Screen = ScreenRect();
  return QPoint(Screen.center().x(), Screen.bottom() - Screen.height() / 8);
}

TPointerState TWaylandPlatform::QueryPointer() {
  TPointerState State;
  State.Pos = Nowhere;
  if (Devices) {
    const TDeviceInput& Input = Devices->Input();
    State.Ctrl = Input.IsDown(VK_CONTROL);
    State.Shift = Input.IsDown(VK_SHIFT);
    State.Alt = Input.IsDown(VK_MENU);
  }
  if (!Connection) return State;
  if (const TLayerSurface* Over = Connection->PointerSurface()) {
    const QPointF Pos = Connection->PointerPos();
    State.Pos = Over->Origin() + QPoint(static_cast<int>(Pos.x()), static_cast<int>(Pos.y()));
    State.LeftDown = Connection->LeftDown();
  }
  return State;
}

TKeySet TWaylandPlatform::QueryKeys() { return Devices ? Devices->Input().Keys() : TKeySet(); }
