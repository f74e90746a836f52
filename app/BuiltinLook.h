#pragma once
// The panel's built-in pictures and the program icon, drawn by code so that
// the program needs no resource files.
#include <QIcon>
#include <QImage>
#include <QPainterPath>

QImage BuiltinBackground();
QImage BuiltinMeterMin();  // blue on the left fading to black
QImage BuiltinMeterMax();  // the mirror image of the minimum piece
QImage BuiltinMeter();     // black with twenty blue strokes
QImage BuiltinBar();       // a white and a light grey column
// Their sizes, known before they are drawn.
constexpr QSize BuiltinBackgroundSize(256, 78);
constexpr QSize BuiltinMeterEndSize(15, 33);  // the minimum and the maximum piece
constexpr QSize BuiltinMeterSize(160, 33);
constexpr QSize BuiltinBarSize(2, 33);
QIcon ProgramIcon();
// The tray icon that shows the volume: a speaker with one, two or three
// waves, or crossed out where nothing is heard.
enum TVolumeLook { vlMuted, vlLow, vlMedium, vlHigh };
// Muted, or at 0: nothing heard; up to 33, 66 and above.
TVolumeLook VolumeLook(int Volume, bool Muted);
QIcon VolumeIcon(TVolumeLook Look);
// One of the icon's sound waves, in its 32-unit square: the arc of radius
// Radius about the centre from 45 degrees below the horizontal to 45 above,
// on the right.
QPainterPath IconWave(double Radius);
