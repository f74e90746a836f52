// Which shell the stand-ins play: 43 (GNOME 43 and 44) or 48. The module
// test writes its own copy beside the staged stand-ins.
export const VERSION = 48;
