#pragma once
// The cursor as X11 reports it is in device pixels; windows, screens and the
// panel's numbers are in Qt's logical pixels, which differ whenever Qt scales
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi). Qt keeps each screen's
// top-left corner where the device puts it and divides the distance from
// there by the screen's factor; a device pixel belongs to the logical pixel
// that covers it, so at 2x the device pixels 2n and 2n + 1 are logical n.
#include <QPoint>
#include <QRect>

#include <vector>

struct TScreenScale {
  QRect Logical;       // the screen's geometry in logical pixels
  double Ratio = 1.0;  // device pixels per logical pixel
};

// The logical point of a device point. A point on no screen takes the
// factor of the nearest one, so that a point beside every screen keeps its
// side.
QPoint DeviceToLogical(QPoint Device, const std::vector<TScreenScale>& Screens);

// The screens Qt knows, with their factors.
std::vector<TScreenScale> CurrentScreenScales();
