/* The tests' input extension on GNOME 43 and 44, whose extensions are
 * scripts: the shell's modules handed to the shared core. */
/* exported init */
'use strict';

const { Clutter, Gio, GLib, St } = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();

function init() {
    return Me.imports.core.createTestInput({ Clutter, Gio, GLib, St, Main, global });
}
