// The yardstick for Murel's idle cost: a tray icon and a 10 ms timer whose
// only work is one cursor query, the least a cursor-polling tray utility can
// do. bench/idle/idle.sh measures both side by side.
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QPixmap Picture(16, 16);
  Picture.fill(Qt::darkBlue);
  QSystemTrayIcon Tray{QIcon(Picture)};
  Tray.setToolTip("Baseline");
  Tray.show();

  QPoint Last;
  QTimer Poll;
  Poll.setInterval(10);
  QObject::connect(&Poll, &QTimer::timeout, [&Last] { Last = QCursor::pos(); });
  Poll.start();
  return App.exec();
}
