/* Murel's extension on GNOME 43 and 44, whose extensions are scripts: the
 * shell's modules handed to the shared core. */
/* exported init */
'use strict';

const { Clutter, Cogl, Gio, GLib, GObject, St, Meta } = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;
const Me = imports.misc.extensionUtils.getCurrentExtension();

function init() {
    return Me.imports.core.createMurelShell({
        Clutter, Cogl, Gio, GLib, GObject, St, Meta, Main, PanelMenu, PopupMenu, global,
    }, Me.dir);
}
