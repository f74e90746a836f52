#include "platform/WaylandPlatform.h"

#include "platform/LayerSurface.h"
#include "platform/Log.h"
#include "platform/WaylandConnection.h"

namespace {

// Far below and to the right of any corner region.
constexpr QPoint Nowhere(32767, 32767);

// A surface that never maps: the panel where no layer shell exists.
class TNoSurface : public TFormSurface {
 public:
  void Place(QRect) override {}
  void SetHotSpot(std::optional<QPoint>) override {}
};

class TInputWatch : public QObject {
 public:
  TInputWatch(TWaylandConnection* Connection, std::function<void()> OnInput)
      : Connection(Connection),
        Key(Connection ? Connection->AddInputListener(std::move(OnInput)) : 0) {}
  ~TInputWatch() override {
    if (Connection) Connection->RemoveInputListener(Key);
  }

 private:
  TWaylandConnection* const Connection;
  const int Key;
};

}  // namespace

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
         "still work where the desktop shows a tray.";
  Connection.reset();
}

TWaylandPlatform::~TWaylandPlatform() = default;

std::unique_ptr<QObject> TWaylandPlatform::WatchRawInput(std::function<void()> OnInput) {
  // Every pointer event that can change what the tick sees arrives over our
  // own surfaces; without them nothing ever will.
  return std::make_unique<TInputWatch>(Connection.get(), std::move(OnInput));
}

std::unique_ptr<QObject> TWaylandPlatform::WatchWarps(std::function<void()>) {
  // A warp is reported as motion like any other.
  return std::make_unique<QObject>();
}

std::unique_ptr<TFormSurface> TWaylandPlatform::CreateFormSurface(QWidget* Form) {
  if (!Connection) return std::make_unique<TNoSurface>();
  return std::make_unique<TLayerSurface>(*Connection, Form);
}

TPointerState TWaylandPlatform::QueryPointer() {
  TPointerState State;
  State.Pos = Nowhere;
  if (!Connection) return State;
  if (const TLayerSurface* Over = Connection->PointerSurface()) {
    const QPointF Pos = Connection->PointerPos();
    State.Pos = Over->Origin() + QPoint(static_cast<int>(Pos.x()), static_cast<int>(Pos.y()));
    State.LeftDown = Connection->LeftDown();
  }
  return State;
}

TKeySet TWaylandPlatform::QueryKeys() { return {}; }
