/* Murel's extension on GNOME 45 and later, whose extensions are ES modules:
 * the shell's modules handed to the shared core. */
import Clutter from 'gi://Clutter';
import Cogl from 'gi://Cogl';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import GObject from 'gi://GObject';
import Meta from 'gi://Meta';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
import * as PopupMenu from 'resource:///org/gnome/shell/ui/popupMenu.js';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';

import { createMurelShell } from './core.js';

export default class MurelExtension extends Extension {
    enable() {
        this._shell = createMurelShell({
            Clutter, Cogl, Gio, GLib, GObject, St, Meta, Main, PanelMenu, PopupMenu, global,
        }, this.dir);
        this._shell.enable();
    }

    disable() {
        this._shell.disable();
        this._shell = null;
    }
}
