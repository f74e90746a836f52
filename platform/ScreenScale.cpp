/*
 * Converts a device point to logical pixels: DeviceToLogical picks the screen whose device
 * rectangle contains the point or lies nearest, then scales the offset from that screen's corner.
 */
#include "platform/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

namespace {

QRect DeviceRect(const TScreenScale& Screen) {
  const QRect& L = Screen.Logical;
  // Rounded up so that a partly covered last pixel still belongs to the screen: 1707 wide at 1.5
  // is 2560.5, so 2561.
  return QRect(L.topLeft(), QSize(static_cast<int>(std::ceil(L.width() * Screen.Ratio)),
                                  static_cast<int>(std::ceil(L.height() * Screen.Ratio))));
}

// Distance of P from the rectangle, zero inside; squared, to compare only.
long long DistanceSquared(QPoint P, const QRect& R) {
  const long long Dx = P.x() < R.left()    ? R.left() - P.x()
                       : P.x() > R.right() ? P.x() - R.right()
                                           : 0;
  const long long Dy = P.y() < R.top()      ? R.top() - P.y()
                       : P.y() > R.bottom() ? P.y() - R.bottom()
                                            : 0;
  return Dx * Dx + Dy * Dy;
}

int Scaled(int Device, int Origin, double Ratio) {
  // With origin 1920 and ratio 2, device 2021 gives 1920 + 50 = 1970. Floor, not truncation, keeps
  // points left of the origin outside: offset -1 gives -1, not 0.
  return Origin + static_cast<int>(std::floor((Device - Origin) / Ratio));
}

}  // namespace

QPoint DeviceToLogical(QPoint Device, const std::vector<TScreenScale>& Screens) {
  const TScreenScale* Best = nullptr;
  long long BestDistance = std::numeric_limits<long long>::max();
  for (const TScreenScale& Screen : Screens) {
    if (Screen.Ratio <= 0) continue;
    const long long Distance = DistanceSquared(Device, DeviceRect(Screen));
    // On equal distances the earlier screen in the list wins.
    if (Distance < BestDistance) {
      Best = &Screen;
      BestDistance = Distance;
    }
  }
  if (!Best || Best->Ratio == 1.0) return Device;
  const QPoint Origin = Best->Logical.topLeft();
  return {Scaled(Device.x(), Origin.x(), Best->Ratio), Scaled(Device.y(), Origin.y(), Best->Ratio)};
}

std::vector<TScreenScale> CurrentScreenScales() {
  std::vector<TScreenScale> Scales;
  for (const QScreen* Screen : QGuiApplication::screens())
    Scales.push_back({Screen->geometry(), Screen->devicePixelRatio()});
  return Scales;
}
