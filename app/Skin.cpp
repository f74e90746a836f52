#include "app/Unit_Main.h"

// Skins: not yet built.
void TForm_murelMain::LoadSkin() { SkinLoaded = false; }

void TForm_murelMain::RestoreDefaultSkin() { SkinLoaded = false; }
