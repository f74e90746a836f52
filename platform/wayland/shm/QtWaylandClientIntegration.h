#pragma once
// The two classes of QtWaylandClient (Qt 6.4 to 6.7) that a client buffer
// integration plugin implements, declared as that Qt declares them: its
// private headers are not shipped everywhere (Debian 12 has none). Their
// layout is private to Qt, the same from 6.4.0 to 6.7.3: the plugin is built
// only for those, and the program loads it only on the Qt it was built
// with (program/Program.cpp).
#include <QObject>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QPlatformOpenGLContext;
class QSurfaceFormat;
class QWindow;

namespace QtWaylandClient {

class QWaylandDisplay;
class QWaylandWindow;

class Q_DECL_IMPORT QWaylandClientBufferIntegration {
 public:
  QWaylandClientBufferIntegration();
  virtual ~QWaylandClientBufferIntegration();

  virtual void initialize(QWaylandDisplay* display) = 0;
  virtual bool isValid() const { return true; }
  virtual bool supportsThreadedOpenGL() const { return false; }
  virtual bool supportsWindowDecoration() const { return false; }
  virtual QWaylandWindow* createEglWindow(QWindow* window) = 0;
  virtual QPlatformOpenGLContext* createPlatformOpenGLContext(
      const QSurfaceFormat& glFormat, QPlatformOpenGLContext* share) const = 0;

  enum NativeResource { EglDisplay, EglConfig, EglContext };
  virtual void* nativeResource(NativeResource) { return nullptr; }
  virtual void* nativeResourceForContext(NativeResource, QPlatformOpenGLContext*) {
    return nullptr;
  }
};

// A QObject with Qt's meta-object, spelt out: moc must not make another.
class Q_DECL_IMPORT QWaylandClientBufferIntegrationPlugin : public QObject {
 public:
  static const QMetaObject staticMetaObject;
  const QMetaObject* metaObject() const override;
  void* qt_metacast(const char* Name) override;
  int qt_metacall(QMetaObject::Call Call, int Id, void** Args) override;

  explicit QWaylandClientBufferIntegrationPlugin(QObject* parent = nullptr);
  ~QWaylandClientBufferIntegrationPlugin() override;

  virtual QWaylandClientBufferIntegration* create(const QString& key,
                                                  const QStringList& paramList) = 0;
};

}  // namespace QtWaylandClient
QT_END_NAMESPACE

#define MUREL_QT_WAYLAND_CLIENT_BUFFER_IID \
  "org.qt-project.Qt.WaylandClient.QWaylandClientBufferIntegrationFactoryInterface.5.3"
