#pragma once
// The panel's and the dialog's fonts are named by their Japanese face names;
// map those onto the CJK faces a Linux desktop has installed.
void RegisterFontSubstitutes();
