#pragma once
// A label's look as a skin sees it: size in points, face, bold, colour.
#include "app/SkinDescription.h"

class QLabel;

TSkinText LabelLook(const QLabel* Label);
// Replaces the whole style (italic or underline never survive); the caller
// sizes the label to its text again. A size that equals the current one
// leaves the font's size as it is, so a built-in size in pixels is kept
// exactly. False when the face or size changed, which drops a narrowing.
bool SetLabelLook(QLabel* Label, const TSkinText& Look);
