#include "indicator/Unit_VolumeView.h"

#include "forms/ErrorBox.h"
#include "indicator/DigitStrip.h"
#include "support/ProgramPath.h"
#include "support/RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {
// Far more than a strip of ten digits holds.
constexpr qint64 MaxStripSize = 16 << 20;
}  // namespace

TVolumeView::TVolumeView(QWidget* Owner)
    : TForm(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint),
      Owner(Owner) {
  setObjectName(QStringLiteral("VolumeView"));
  setWindowTitle(QStringLiteral("VolumeView"));
  // The user is typing elsewhere with Ctrl held: never take the focus.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Above every window on Wayland, where a tool window cannot be placed.
  UseDesktopSurface();
  FormCreate();
}

// A strip that does not decode is reported (quietly: this is the start,
// which nothing may hold) and the built-in one kept, so the
// indicator always has a size and digits. A strip narrower than ten pixels
// has cells of no width and is passed over in the same way, silently: it
// decoded, so there is nothing to report.
void TVolumeView::FormCreate() {
  Image123 = BuiltInDigitStrip();
  const QString Path = ProgramDir() + QStringLiteral("Graphic123.bmp");
  // Not a file (a FIFO, a device) is reported too, and never waited on.
  const TFileRead File =
      QFileInfo(Path).isDir() ? TFileRead{} : ReadRegularFile(Path, MaxStripSize);
  if (File.Status == TFileRead::Refused) {
    ReportQuietly(Path + QStringLiteral(": ") + File.Why);
  } else if (File.Status == TFileRead::Read) {
    QBuffer Buffer;
    Buffer.setData(File.Data);
    QImageReader Reader(&Buffer, "bmp");
    Reader.setAutoDetectImageFormat(false);
    const QImage Loaded = Reader.read();
    if (Loaded.isNull())
      ReportQuietly(Path + QStringLiteral(": ") + Reader.errorString());
    else if (Loaded.width() >= 10)
      Image123 = Loaded.convertToFormat(QImage::Format_RGB32);
  }
  FDigitWidth = Image123.width() / 10;
  FDigitHeight = Image123.height();

  const TStripColours Colours = StripColours(Image123, FDigitWidth, FDigitHeight);
  ImageDash = QImage(FDigitWidth, FDigitHeight, QImage::Format_RGB32);
  ImageDash.fill(Colours.Paper);
  const int Thickness = std::max(1, FDigitHeight / 8);
  const int Margin = FDigitWidth / 5;
  QPainter(&ImageDash)
      .fillRect(Margin, (FDigitHeight - Thickness) / 2, FDigitWidth - 2 * Margin, Thickness,
                Colours.Ink);

  const int OuterWidth = 3 * FDigitWidth + 2, OuterHeight = FDigitHeight + 2;
  setFixedSize(OuterWidth, OuterHeight);
  SetBounds(Left(), Top(), OuterWidth, OuterHeight);
}

void TVolumeView::SetColor(const QColor& Value) {
  if (Value == FColor) return;
  FColor = Value;
  update();
}

void TVolumeView::showEvent(QShowEvent* Event) {
  // The window exists only once shown; the owner's may come later still.
  if (Owner && Owner->windowHandle() && windowHandle())
    windowHandle()->setTransientParent(Owner->windowHandle());
  TForm::showEvent(Event);
}

void TVolumeView::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), FColor);
  if (!Image1.isNull()) Painter.drawImage(1, 1, Image1);
}
