/* The tests' input extension on GNOME 45 and later, whose extensions are ES
 * modules: the shell's modules handed to the shared core. */
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';

import { createTestInput } from './core.js';

export default class TestInputExtension extends Extension {
    enable() {
        this._input = createTestInput({ Clutter, Gio, GLib, St, Main, global });
        this._input.enable();
    }

    disable() {
        this._input.disable();
        this._input = null;
    }
}
