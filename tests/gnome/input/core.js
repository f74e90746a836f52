/* For Murel's tests only, never installed: a virtual pointer and keyboard
 * that the tests drive over the session bus (org.murel.TestInput), with
 * absolute motion, which mutter's remote desktop offers only beside a screen
 * cast. It takes its name once the shell's start is over and the overview the
 * shell starts in is closed, so that its answer tells the desktop is ready.
 *
 * What both forms share (GNOME 43/44 scripts, GNOME 45+ ES modules): each
 * form's entry file hands it the shell's modules. */

/* exported createTestInput */

const IFACE = `<node>
  <interface name="org.murel.TestInput">
    <method name="MoveTo"><arg name="X" type="d" direction="in"/><arg name="Y" type="d" direction="in"/></method>
    <method name="MoveBy"><arg name="Dx" type="d" direction="in"/><arg name="Dy" type="d" direction="in"/></method>
    <method name="Button"><arg name="Button" type="u" direction="in"/><arg name="Pressed" type="b" direction="in"/></method>
    <method name="PressAndMoveTo"><arg name="Button" type="u" direction="in"/><arg name="X" type="d" direction="in"/><arg name="Y" type="d" direction="in"/></method>
    <method name="Wheel"><arg name="Notches" type="i" direction="in"/></method>
    <method name="Key"><arg name="Keyval" type="u" direction="in"/><arg name="Pressed" type="b" direction="in"/></method>
    <method name="OverviewVisible"><arg name="Visible" type="b" direction="out"/></method>
    <method name="HideOverview"/>
    <method name="Windows"><arg name="Windows" type="a(siiii)" direction="out"/></method>
    <method name="Stacking"><arg name="Names" type="as" direction="out"/></method>
    <method name="Count"><arg name="Name" type="s" direction="in"/><arg name="Shown" type="u" direction="out"/></method>
    <method name="Find">
      <arg name="Name" type="s" direction="in"/>
      <arg name="Shown" type="b" direction="out"/>
      <arg name="Bounds" type="(iiii)" direction="out"/>
      <arg name="Texts" type="as" direction="out"/>
    </method>
    <method name="FindText">
      <arg name="Text" type="s" direction="in"/>
      <arg name="Shown" type="b" direction="out"/>
      <arg name="Bounds" type="(iiii)" direction="out"/>
    </method>
  </interface>
</node>`;

/**
 * @param {object} shell Clutter, Gio, GLib, St, Main and global
 * @returns {object} the extension: enable() and disable()
 */
function createTestInput(shell) {
    const { Clutter, Gio, GLib, St, Main } = shell;
    const global = shell.global;

    function find(actor, name) {
        if (actor.name === name)
            return actor;
        for (const child of actor.get_children()) {
            const found = find(child, name);
            if (found)
                return found;
        }
        return null;
    }

    // The first shown label whose text is text, or button whose label is.
    function findText(actor, text) {
        if (actor.is_mapped() && ((actor instanceof St.Label && actor.text === text) ||
                                  (actor instanceof St.Button && actor.label === text)))
            return actor;
        for (const child of actor.get_children()) {
            const found = findText(child, text);
            if (found)
                return found;
        }
        return null;
    }

    // Labels by their text, named icons as icon:NAME (GNOME 48 draws a menu's
    // check mark as one).
    function collectTexts(actor, texts) {
        if (actor instanceof St.Label && actor.is_mapped() && actor.text)
            texts.push(actor.text);
        if (actor instanceof St.Icon && actor.is_mapped() && actor.icon_name)
            texts.push(`icon:${actor.icon_name}`);
        for (const child of actor.get_children())
            collectTexts(child, texts);
    }

    class TestInput {
        constructor() {
            // The stage's context since mutter 47, Clutter's own before.
            const context = global.stage.context;
            const backend = context ? context.get_backend() : Clutter.get_default_backend();
            const seat = backend.get_default_seat();
            this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
            this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        }

        _now() {
            return GLib.get_monotonic_time();
        }

        MoveTo(x, y) {
            this._pointer.notify_absolute_motion(this._now(), x, y);
        }

        MoveBy(dx, dy) {
            this._pointer.notify_relative_motion(this._now(), dx, dy);
        }

        // The names of the shell's layers (uiGroup's children), bottom first.
        Stacking() {
            return Main.layoutManager.uiGroup.get_children().map(actor => actor.name || '');
        }

        // How many actors on the stage named Name are shown.
        Count(name) {
            const count = actor => (actor.name === name && actor.is_mapped() ? 1 : 0) +
                actor.get_children().reduce((sum, child) => sum + count(child), 0);
            return count(global.stage);
        }

        // The first actor on the stage named Name: whether it is shown, where,
        // and the texts of the labels in it.
        Find(name) {
            const found = find(global.stage, name);
            if (!found)
                return [false, [0, 0, 0, 0], []];
            const [x, y] = found.get_transformed_position();
            const [width, height] = found.get_transformed_size();
            const texts = [];
            collectTexts(found, texts);
            return [found.is_mapped(), [x, y, width, height].map(Math.round), texts];
        }

        // The first shown label or button reading text, or the button the
        // label is in: whether one is shown, and where.
        FindText(text) {
            let found = findText(global.stage, text);
            if (!found)
                return [false, [0, 0, 0, 0]];
            for (let up = found; up; up = up.get_parent()) {
                if (up instanceof St.Button) {
                    found = up;
                    break;
                }
            }
            const [x, y] = found.get_transformed_position();
            const [width, height] = found.get_transformed_size();
            return [true, [x, y, width, height].map(Math.round)];
        }

        // The client windows: title and frame.
        Windows() {
            return global.get_window_actors().map(actor => {
                const window = actor.get_meta_window();
                const rect = window.get_frame_rect();
                return [window.get_title() || '', rect.x, rect.y, rect.width, rect.height];
            });
        }

        Button(button, pressed) {
            this._pointer.notify_button(this._now(), button,
                pressed ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED);
        }

        // A press and a move in one call: both reach the stage before it
        // hands the press to an actor, as a fast drag's do in a busy shell.
        PressAndMoveTo(button, x, y) {
            this.Button(button, true);
            this.MoveTo(x, y);
        }

        Wheel(notches) {
            const direction = notches > 0 ? Clutter.ScrollDirection.UP : Clutter.ScrollDirection.DOWN;
            for (let i = 0; i < Math.abs(notches); i++) {
                this._pointer.notify_discrete_scroll(this._now(), direction,
                    Clutter.ScrollSource.WHEEL);
            }
        }

        Key(keyval, pressed) {
            this._keyboard.notify_keyval(this._now(), keyval,
                pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
        }

        OverviewVisible() {
            return Main.overview.visible;
        }

        HideOverview() {
            Main.overview.hide();
        }
    }

    class Extension {
        enable() {
            this._input = new TestInput();
            this._dbus = Gio.DBusExportedObject.wrapJSObject(IFACE, this._input);
            this._dbus.export(Gio.DBus.session, '/org/murel/TestInput');
            if (Main.layoutManager._startingUp) {
                this._startup = Main.layoutManager.connect('startup-complete', () => this._ready());
            } else {
                this._ready();
            }
        }

        _ready() {
            if (this._startup) {
                Main.layoutManager.disconnect(this._startup);
                this._startup = 0;
            }
            const own = () => {
                this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.murel.TestInput',
                    Gio.BusNameOwnerFlags.NONE, null, null);
            };
            if (!Main.overview.visible) {
                own();
                return;
            }
            this._hidden = Main.overview.connect('hidden', () => {
                Main.overview.disconnect(this._hidden);
                this._hidden = 0;
                own();
            });
            Main.overview.hide();
        }

        disable() {
            if (this._startup)
                Main.layoutManager.disconnect(this._startup);
            if (this._hidden)
                Main.overview.disconnect(this._hidden);
            if (this._name)
                Gio.bus_unown_name(this._name);
            this._dbus.unexport();
            this._startup = this._hidden = this._name = 0;
            this._dbus = this._input = null;
        }
    }

    return new Extension();
}
