#pragma once
// The panel's built-in pictures and the program icon, drawn by code so that
// the program needs no resource files.
#include <QIcon>
#include <QImage>
#include <QPainterPath>

QImage BuiltinBackground();  // 256 × 78
QImage BuiltinMeterMin();    // 15 × 33, blue on the left fading to black
QImage BuiltinMeterMax();    // the mirror image of the minimum piece
QImage BuiltinMeter();       // 160 × 33, black with twenty blue strokes
QImage BuiltinBar();         // 2 × 33, a white and a light grey column
QIcon ProgramIcon();
// One of the icon's sound waves, in its 32-unit square: the arc of radius
// Radius about the centre from 45 degrees below the horizontal to 45 above,
// on the right.
QPainterPath IconWave(double Radius);
