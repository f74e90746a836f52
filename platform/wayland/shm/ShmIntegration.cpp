// Qt 6.4 to 6.7 draw a window's own decorations (title bar, close button),
// which compositors without server-side ones need (mutter, Weston), only
// where a client buffer integration says it allows them, and Qt's only one
// brings up EGL and the graphics driver: about 50 MiB for a program that
// draws everything with the processor into shared memory. This integration
// allows them and provides nothing else: every window stays a shared-memory
// one, decorations included, as on Qt 6.8 with no integration at all.
#include "QtWaylandClientIntegration.h"

#include <QtPlugin>

namespace {

class TShmIntegration final : public QtWaylandClient::QWaylandClientBufferIntegration {
 public:
  void initialize(QtWaylandClient::QWaylandDisplay*) override {}
  bool supportsWindowDecoration() const override { return true; }
  // Nothing of Murel's asks for an OpenGL window or context.
  QtWaylandClient::QWaylandWindow* createEglWindow(QWindow*) override { return nullptr; }
  QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat&,
                                                      QPlatformOpenGLContext*) const override {
    return nullptr;
  }
};

}  // namespace

class TShmIntegrationPlugin : public QtWaylandClient::QWaylandClientBufferIntegrationPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID MUREL_QT_WAYLAND_CLIENT_BUFFER_IID FILE "murel-shm.json")
 public:
  QtWaylandClient::QWaylandClientBufferIntegration* create(const QString&,
                                                           const QStringList&) override {
    return new TShmIntegration;
  }
};

#include "ShmIntegration.moc"
