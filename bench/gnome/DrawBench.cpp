// The cost of handing a surface's picture to the shell extension, as a
// function of its size: the pixels as bytes in the message (the interface's
// Draw), against a shared-memory file descriptor the receiver maps. One
// round trip each, over a session bus of the benchmark's own, the receiver
// reading every byte as the shell's texture upload would.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

const QString Path = QStringLiteral("/org/murel/Shell");
const QString Interface = QStringLiteral("org.murel.Shell1");

// Stands in for the shell's end of the interface, on a connection of its own. Being a virtual
// object, it gets each call to its path as a raw message and picks the arguments out by position:
// 2 is the height, 3 the bytes per row, 4 the pixels or the descriptor.
class TReceiver : public QDBusVirtualObject {
 public:
  explicit TReceiver(QDBusConnection Bus) : Bus(std::move(Bus)) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection&) override {
    const QList<QVariant> Args = Message.arguments();
    if (Message.member() == QLatin1String("Draw")) {
      const QByteArray Pixels = Args.value(4).toByteArray();
      Sum += Touch(Pixels.constData(), static_cast<size_t>(Pixels.size()));
    } else if (Message.member() == QLatin1String("DrawShared")) {
      const auto Fd = Args.value(4).value<QDBusUnixFileDescriptor>();
      // Row bytes times height: at scale 1, 1024 × 78 = 79872 bytes, the size the sender gave the
      // shared memory.
      const auto Bytes = static_cast<size_t>(Args.value(3).toInt()) * Args.value(2).toUInt();
      void* Data = mmap(nullptr, Bytes, PROT_READ, MAP_SHARED, Fd.fileDescriptor(), 0);
      if (Data != MAP_FAILED) {
        Sum += Touch(static_cast<const char*>(Data), Bytes);
        munmap(Data, Bytes);
      }
    }
    // The reply goes out for every member, and also when the mapping failed, because RoundTrip
    // waits for it. Returning true then tells Qt that the message is dealt with.
    Bus.send(Message.createReply());
    return true;
  }
  // Reads one byte in every 64, so 79872 bytes take 1248 reads. That still reaches each page of a
  // mapping, which the kernel brings in only when it is touched. The sum may wrap; its value is
  // never checked.
  static unsigned Touch(const char* Data, size_t Bytes) {
    unsigned S = 0;
    for (size_t I = 0; I < Bytes; I += 64) S += static_cast<unsigned char>(Data[I]);
    return S;
  }
  QDBusConnection Bus;
  unsigned Sum = 0;
};

// A private bus daemon with both ends of the conversation in this process. Dir is declared first
// and so destroyed last, after the daemon whose configuration and socket it holds.
struct TBus {
  TBus() {
    const QString Config = Dir.filePath("bus.conf");
    QFile File(Config);
    File.open(QIODevice::WriteOnly);
    File.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow own=\"*\"/></policy></busconfig>")
                   .arg(Dir.path())
                   .toUtf8());
    File.close();
    // With --nofork the daemon stays the direct child that the destructor can terminate;
    // --print-address makes it write the address read below as one line.
    Daemon.start("dbus-daemon", {"--config-file=" + Config, "--nofork", "--print-address"});
    Daemon.waitForReadyRead(5000);
    const QString Address = QString::fromUtf8(Daemon.readLine()).trimmed();
    // Sender and receiver have separate named connections, so that a message really passes through
    // the daemon.
    Sender = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(Address, "sender"));
    QDBusConnection Shell = QDBusConnection::connectToBus(Address, "shell");
    Receiver = std::make_unique<TReceiver>(Shell);
    // The object is registered before the service name, so whoever finds the name also finds the
    // object.
    Shell.registerVirtualObject(Path, Receiver.get());
    Shell.registerService(QStringLiteral("org.murel.Shell"));
  }
  ~TBus() {
    // The handle is let go before its named connection is closed, and the daemon ends last.
    Sender.reset();
    QDBusConnection::disconnectFromBus("sender");
    QDBusConnection::disconnectFromBus("shell");
    Daemon.terminate();
    Daemon.waitForFinished(5000);
  }
  // Both ends live in this thread, so the call is asynchronous and the event loop runs until the
  // answer comes: a blocking wait would keep the receiver from handling the message. An error
  // reply ends the wait too.
  void RoundTrip(const QDBusMessage& Message) {
    QDBusPendingCallWatcher Watcher(Sender->asyncCall(Message));
    while (!Watcher.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QTemporaryDir Dir;
  QProcess Daemon;
  std::unique_ptr<QDBusConnection> Sender;
  std::unique_ptr<TReceiver> Receiver;
};

// Built at the first call, which comes from a benchmark and thus after main has created the
// application object that the process and the connections rely on. Both benchmarks share it.
TBus& Bus() {
  static TBus Instance;
  return Instance;
}

QDBusMessage Call(const char* Member, QList<QVariant> Args) {
  QDBusMessage Message = QDBusMessage::createMethodCall(QStringLiteral("org.murel.Shell"), Path,
                                                        Interface, QLatin1String(Member));
  Message.setArguments(Args);
  return Message;
}

// Range: the picture's scale (1: 256 × 78, the built-in panel; 2: its
// picture on a screen at 200 %).
void BM_DrawBytes(benchmark::State& State) {
  const int W = 256 * static_cast<int>(State.range(0));
  const int H = 78 * static_cast<int>(State.range(0));
  QByteArray Picture(W * H * 4, '\x7f');
  for (auto _ : State) {
    // A new picture each time, as a repaint's copy of the rendering is.
    Picture[0] = static_cast<char>(Picture[0] + 1);
    // This QByteArray constructor copies the pixels, so one full copy belongs to the measured
    // time, matching the memcpy of the shared-memory variant.
    Bus().RoundTrip(
        Call("Draw", {0u, W, H, W * 4, QByteArray(Picture.constData(), Picture.size())}));
  }
  State.SetBytesProcessed(State.iterations() * Picture.size());
}
// Real time is what counts: the daemon works in another process while this one sleeps in its loop,
// which this process's CPU time would not show.
BENCHMARK(BM_DrawBytes)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The memory is created and mapped once, outside the timed loop. Each round pays for filling it,
// passing the descriptor, and the receiver's own mapping and unmapping.
void BM_DrawSharedMemory(benchmark::State& State) {
  const int W = 256 * static_cast<int>(State.range(0));
  const int H = 78 * static_cast<int>(State.range(0));
  const size_t Bytes = static_cast<size_t>(W) * H * 4;
  QByteArray Picture(static_cast<qsizetype>(Bytes), '\x7f');
  const int Fd = memfd_create("murel-bench", MFD_CLOEXEC);
  if (Fd < 0 || ftruncate(Fd, static_cast<off_t>(Bytes)) != 0) {
    State.SkipWithError("no memfd");
    return;
  }
  void* Data = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  for (auto _ : State) {
    Picture[0] = static_cast<char>(Picture[0] + 1);
    // Overwriting the one buffer is possible because the previous RoundTrip returned only after
    // the receiver had replied, and it replies after reading.
    std::memcpy(Data, Picture.constData(), Bytes);
    // QDBusUnixFileDescriptor duplicates Fd, so the message closes its own copy and Fd stays valid
    // for the next round.
    Bus().RoundTrip(
        Call("DrawShared", {0u, W, H, W * 4, QVariant::fromValue(QDBusUnixFileDescriptor(Fd))}));
  }
  munmap(Data, Bytes);
  close(Fd);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Bytes));
}
BENCHMARK(BM_DrawSharedMemory)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
