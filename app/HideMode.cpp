#include "app/Unit_Main.h"

// Hidden mode: not yet built.
void TForm_murelMain::HideModeTick() {}
