/* Murel's GNOME Shell extension: what both of its forms share (GNOME 43/44,
 * whose extensions are scripts, and GNOME 45 and later, whose extensions are
 * ES modules). This file imports nothing: each form's entry file hands it
 * the shell's modules, so one text serves both (the build appends the export
 * for the module form).
 *
 * The extension draws, Murel decides: Murel names a one-pixel sensor and
 * hands over the pictures of its surfaces; the extension shows them in top
 * chrome and sends back what the pointer does, to the owner of
 * org.murel.Murel alone (org.murel.Shell1.xml, installed beside this file,
 * is the contract). */

/* exported createMurelShell */

const MUREL_NAME = 'org.murel.Murel';
const SHELL_NAME = 'org.murel.Shell';
const SHELL_PATH = '/org/murel/Shell';
const SHELL_IFACE = 'org.murel.Shell1';
const SHELL_VERSION = 1;
const WATCHER_NAME = 'org.kde.StatusNotifierWatcher';
const MENU_PATH = '/MenuBar';
const MENU_IFACE = 'com.canonical.dbusmenu';
const ITEM_PATH = '/StatusNotifierItem';
const ITEM_IFACE = 'org.kde.StatusNotifierItem';
const WHEEL_NOTCH = 120;
const SURFACE_IDS = 2;

// Once in the shell's life, however often the extension is enabled.
let loggedHotCorner = false;
// The pointing devices that have sent smooth scrolling of their own, whose
// steps are then left out (by name: a device's wrapper may not last).
const smoothDevices = new Set();

/**
 * @param {object} shell the shell's modules: Clutter, Cogl, Gio, GLib, GObject,
 *   St, Meta, Main, PanelMenu, PopupMenu, and global
 * @param {object} dir the extension's folder (a Gio.File)
 * @returns {object} the extension: enable() and disable()
 */
function createMurelShell(shell, dir) {
    const { Clutter, Cogl, Gio, GLib, St, Meta, Main, PanelMenu, PopupMenu } = shell;
    const global = shell.global;

    function readInterface() {
        const [, bytes] = dir.get_child('org.murel.Shell1.xml').load_contents(null);
        const xml = new TextDecoder().decode(bytes);
        return Gio.DBusNodeInfo.new_for_xml(xml).lookup_interface(SHELL_IFACE);
    }

    // Clutter's scroll directions as Qt's angle deltas (x, y).
    function wheelDelta(event) {
        switch (event.get_scroll_direction()) {
        case Clutter.ScrollDirection.UP: return [0, WHEEL_NOTCH];
        case Clutter.ScrollDirection.DOWN: return [0, -WHEEL_NOTCH];
        case Clutter.ScrollDirection.LEFT: return [WHEEL_NOTCH, 0];
        case Clutter.ScrollDirection.RIGHT: return [-WHEEL_NOTCH, 0];
        case Clutter.ScrollDirection.SMOOTH: {
            const [dx, dy] = event.get_scroll_delta();
            return [Math.round(-dx * WHEEL_NOTCH), Math.round(-dy * WHEEL_NOTCH)];
        }
        default: return [0, 0];
        }
    }

    // Mutter 43 to 48 answer the event's own question; the flag is there
    // for one that no longer does.
    function isEmulated(event) {
        if (event.is_pointer_emulated)
            return event.is_pointer_emulated();
        const flag = Clutter.EventFlags.FLAG_POINTER_EMULATED ?? 0;
        return (event.get_flags() & flag) !== 0;
    }

    // The backend's since mutter 48, the display's before.
    function cursorTracker() {
        if (global.backend?.get_cursor_tracker)
            return global.backend.get_cursor_tracker();
        return Meta.CursorTracker.get_for_display(global.display);
    }

    // Picture bytes into an image content; GNOME 48's takes the Cogl context first.
    function imageContent(width, height, stride, pixels) {
        const content = St.ImageContent.new_with_preferred_size(width, height);
        const bytes = new GLib.Bytes(pixels);
        const format = Cogl.PixelFormat.BGRA_8888_PRE;
        try {
            content.set_bytes(bytes, format, width, height, stride);
        } catch (e) {
            const context = global.stage.context.get_backend().get_cogl_context();
            content.set_bytes(context, bytes, format, width, height, stride);
        }
        return content;
    }

    function stripMnemonic(label) {
        return label.replace(/_(.)/g, '$1');
    }

    /* Shown and reactive surfaces, sent back as pointer signals. */
    class Surface {
        constructor(owner, id) {
            this._owner = owner;
            this._id = id;
            this.actor = new St.Widget({
                name: `murel-surface-${id}`,
                visible: false,
                reactive: false,
                x_expand: false,
                y_expand: false,
            });
            this.actor.set_content_gravity(Clutter.ContentGravity.RESIZE_FILL);
            this._inputRegion = false;
            Main.layoutManager.addTopChrome(this.actor, { affectsInputRegion: false });
            const handlers = {
                'enter-event': event => this._crossed('PointerEnter', event),
                'leave-event': () => this._emit('PointerLeave', '(u)', [this._id]),
                'motion-event': event => this._crossed('PointerMotion', event),
                'button-press-event': event => this._button(event, true),
                'button-release-event': event => this._button(event, false),
                'scroll-event': event => this._wheel(event),
            };
            // Clutter lets no handler stop a crossing event.
            const crossing = ['enter-event', 'leave-event'];
            for (const [signal, handler] of Object.entries(handlers)) {
                const result = crossing.includes(signal) ? Clutter.EVENT_PROPAGATE
                    : Clutter.EVENT_STOP;
                this.actor.connect(signal, (_actor, event) => {
                    handler(event);
                    return result;
                });
            }
        }

        _emit(name, signature, values) {
            this._owner.emit(name, new GLib.Variant(signature, values));
        }

        _crossed(name, event) {
            const [stageX, stageY] = event.get_coords();
            const [, x, y] = this.actor.transform_stage_point(stageX, stageY);
            this._emit(name, '(udd)', [this._id, x, y]);
        }

        // One notch is one step. Mutter marks the copy it makes as emulated:
        // 48 makes the smooth event of a wheel's step, and the steps of a
        // touchpad's smooth scrolling. Mutter 43 sends a wheel's notch both
        // as smooth scrolling and as a step, neither marked (as 48 does on
        // X11): where a device sends smooth scrolling that is not a copy,
        // its steps are left out.
        _wheel(event) {
            if (isEmulated(event))
                return;
            const device = event.get_source_device();
            const key = device ? device.get_device_name() : '';
            if (event.get_scroll_direction() === Clutter.ScrollDirection.SMOOTH)
                smoothDevices.add(key);
            else if (smoothDevices.has(key))
                return;
            const [dx, dy] = wheelDelta(event);
            if (dx || dy)
                this._emit('PointerWheel', '(uii)', [this._id, dx, dy]);
        }

        _button(event, pressed) {
            const button = event.get_button();
            if (button >= 1 && button <= 3)
                this._emit('PointerButton', '(uub)', [this._id, button, pressed]);
        }

        place(x, y, width, height, reactive) {
            const shown = width > 0 && height > 0;
            this.actor.set_position(x, y);
            if (shown)
                this.actor.set_size(width, height);
            this.actor.reactive = shown && reactive;
            // The input region matters on X11, where the pointer over a
            // non-reactive surface must reach the window below.
            if (this.actor.reactive !== this._inputRegion) {
                this._inputRegion = this.actor.reactive;
                Main.layoutManager.untrackChrome(this.actor);
                Main.layoutManager.trackChrome(this.actor, { affectsInputRegion: this._inputRegion });
            }
            this.actor.visible = shown;
            if (shown)
                Main.layoutManager.uiGroup.set_child_above_sibling(this.actor, null);
        }

        draw(width, height, stride, pixels) {
            this.actor.set_content(imageContent(width, height, stride, pixels));
        }

        destroy() {
            this.actor.destroy();
        }
    }

    /* The top bar's button of its own where no StatusNotifierItem host is. */
    class TrayButton {
        constructor(owner) {
            this._owner = owner;
            this._conn = Gio.DBus.session;
            this._cancel = new Gio.Cancellable();
            this._revision = null;
            this.button = new PanelMenu.Button(0.0, 'Murel', false);
            this.button.name = 'murel-tray';
            this.button.menu.actor.name = 'murel-tray-menu';
            this.button.add_child(new St.Icon({
                gicon: Gio.FileIcon.new(dir.get_child('murel.svg')),
                style_class: 'system-status-icon',
            }));
            // The left button asks Murel, as a tray host's would; the menu is
            // on the right one. Runs before the button's own handler.
            this.button.connect('event', (_actor, event) => {
                if (event.type() !== Clutter.EventType.BUTTON_PRESS)
                    return Clutter.EVENT_PROPAGATE;
                if (event.get_button() === 1) {
                    const [x, y] = event.get_coords();
                    this._call(ITEM_PATH, ITEM_IFACE, 'Activate',
                        new GLib.Variant('(ii)', [Math.round(x), Math.round(y)]));
                    return Clutter.EVENT_STOP;
                }
                return Clutter.EVENT_PROPAGATE;
            });
            this.button.menu.connect('open-state-changed', (_menu, open) => {
                if (open)
                    this._refresh();
            });
            this._subscriptions = ['LayoutUpdated', 'ItemsPropertiesUpdated'].map(signal =>
                this._conn.signal_subscribe(this._owner.owner, MENU_IFACE, signal, MENU_PATH,
                    null, Gio.DBusSignalFlags.NONE, () => this._refresh()));
            Main.panel.addToStatusArea('murel', this.button);
            this._refresh();
        }

        _call(path, iface, method, parameters, reply) {
            this._conn.call(this._owner.owner, path, iface, method, parameters, null,
                Gio.DBusCallFlags.NONE, -1, this._cancel, (conn, result) => {
                    let value;
                    try {
                        value = conn.call_finish(result);
                    } catch (e) {
                        if (!e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                            log(`Murel: ${method} on ${path} failed: ${e.message}`);
                        return;
                    }
                    if (reply)
                        reply(value);
                });
        }

        // Built again only when the layout's revision moved: an item being
        // clicked is not replaced under the pointer.
        _refresh() {
            this._call(MENU_PATH, MENU_IFACE, 'GetLayout',
                new GLib.Variant('(iias)', [0, -1, []]), value => {
                    const [revision, layout] = value.deepUnpack();
                    if (revision === this._revision)
                        return;
                    this._revision = revision;
                    this._build(layout);
                });
        }

        // layout: (id, properties, children), children as variants of the same.
        _build(layout) {
            const menu = this.button.menu;
            menu.removeAll();
            for (const child of layout[2]) {
                const [id, props] = child.deepUnpack();
                const prop = (name, fallback) => name in props ? props[name].deepUnpack() : fallback;
                if (!prop('visible', true))
                    continue;
                if (prop('type', 'standard') === 'separator') {
                    menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
                    continue;
                }
                const item = new PopupMenu.PopupMenuItem(stripMnemonic(prop('label', '')));
                item.name = `murel-tray-item-${id}`;
                item.setSensitive(prop('enabled', true));
                if (prop('toggle-type', '') === 'checkmark') {
                    item.setOrnament(prop('toggle-state', 0) === 1
                        ? PopupMenu.Ornament.CHECK : PopupMenu.Ornament.NONE);
                }
                item.connect('activate', () => this._call(MENU_PATH, MENU_IFACE, 'Event',
                    new GLib.Variant('(isvu)', [id, 'clicked', new GLib.Variant('i', 0),
                        global.get_current_time()])));
                menu.addMenuItem(item);
            }
        }

        destroy() {
            this._cancel.cancel();
            for (const id of this._subscriptions)
                this._conn.signal_unsubscribe(id);
            this.button.destroy();
        }
    }

    class MurelShell {
        constructor() {
            this.owner = null;
            this._surfaces = new Map();
            this._sensor = null;
            this._sensorAtCorner = false;
            this._hotCornersChanged = 0;
            this._pointerMode = 0;
            this._pointerModifiers = 0;
            this._pointerHeld = false;
            this._lastPointer = null;
            this._tracker = null;
            this._trackerId = 0;
            this._watcherOwned = true;
            this._tray = null;
        }

        enable() {
            this._conn = Gio.DBus.session;
            this._info = readInterface();
            this._registration = this._conn.register_object(SHELL_PATH, this._info,
                this._onCall.bind(this), this._onGetProperty.bind(this), () => false);
            this._nameId = Gio.bus_own_name_on_connection(this._conn, SHELL_NAME,
                Gio.BusNameOwnerFlags.NONE, null, null);
            // What the watch tells may be old news: a caller already taken
            // as the owner (_checkSender) stays while the bus says it is.
            this._murelWatch = Gio.bus_watch_name_on_connection(this._conn, MUREL_NAME,
                Gio.BusNameWatcherFlags.NONE,
                () => this._askOwner(owner => this._setOwner(owner)),
                () => this._askOwner(owner => this._setOwner(owner)));
            this._watcherWatch = Gio.bus_watch_name_on_connection(this._conn, WATCHER_NAME,
                Gio.BusNameWatcherFlags.NONE,
                () => this._setWatcherOwned(true),
                () => this._setWatcherOwned(false));
        }

        disable() {
            this._forget();
            Gio.bus_unwatch_name(this._watcherWatch);
            Gio.bus_unwatch_name(this._murelWatch);
            Gio.bus_unown_name(this._nameId);
            this._conn.unregister_object(this._registration);
            this._conn = null;
            this.owner = null;
        }

        // Everything shown for the owner goes with it.
        _forget() {
            this._setHotSpot(false, 0, 0);
            for (const surface of this._surfaces.values())
                surface.destroy();
            this._surfaces.clear();
            this._watchPointer(0, 0);
            this._updateTray();
        }

        _setOwner(owner) {
            if (owner === this.owner)
                return;
            if (this.owner !== null) {
                this.owner = null;
                this._forget();
            }
            this.owner = owner;
            this._updateTray();
        }

        _setWatcherOwned(owned) {
            this._watcherOwned = owned;
            this._updateTray();
        }

        _updateTray() {
            const wanted = this.owner !== null && !this._watcherOwned && this._conn !== null;
            if (wanted && !this._tray) {
                this._tray = new TrayButton(this);
            } else if (!wanted && this._tray) {
                this._tray.destroy();
                this._tray = null;
            }
        }

        emit(name, parameters) {
            if (this.owner === null)
                return;
            this._conn.emit_signal(this.owner, SHELL_PATH, SHELL_IFACE, name, parameters);
        }

        // The owner of Murel's name now, or null, as the bus answers in turn.
        _askOwner(then) {
            this._conn.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', 'GetNameOwner', new GLib.Variant('(s)', [MUREL_NAME]),
                null, Gio.DBusCallFlags.NONE, -1, null, (conn, result) => {
                    let owner = null;
                    try {
                        [owner] = conn.call_finish(result).deepUnpack();
                    } catch (e) {
                    }
                    // Disabled meanwhile: nobody is the owner any more.
                    then(this._conn !== null ? owner : null);
                });
        }

        // Only the owner of Murel's name is answered. A sender that is not
        // the owner seen so far may have just taken the name, before its
        // announcement reached us: the bus is asked before refusing.
        _checkSender(sender, then, refuse) {
            if (sender !== null && sender === this.owner) {
                then();
                return;
            }
            this._askOwner(owner => {
                if (owner !== null && owner === sender) {
                    this._setOwner(owner);
                    then();
                } else {
                    refuse();
                }
            });
        }

        // A property's getter cannot wait for the bus: it answers the owner
        // known now. No value is an error for the caller.
        _onGetProperty(_conn, sender, _path, _iface, name) {
            if (sender === null || sender !== this.owner || name !== 'Version')
                return null;
            return new GLib.Variant('u', SHELL_VERSION);
        }

        _onCall(_conn, sender, _path, _iface, method, parameters, invocation) {
            this._checkSender(sender, () => {
                let reply = null;
                try {
                    reply = this._dispatch(method, parameters.deepUnpack());
                } catch (e) {
                    invocation.return_dbus_error('org.freedesktop.DBus.Error.InvalidArgs',
                        e.message);
                    return;
                }
                invocation.return_value(reply);
            }, () => invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                `only the owner of ${MUREL_NAME} is answered`));
        }

        _dispatch(method, args) {
            switch (method) {
            case 'SetHotSpot':
                this._setHotSpot(...args);
                return null;
            case 'Place':
                this._surface(args[0]).place(...args.slice(1));
                return null;
            case 'Draw': {
                const [id, width, height, stride, pixels] = args;
                if (width <= 0 || height <= 0 || stride < width * 4 ||
                    pixels.length < stride * (height - 1) + width * 4)
                    throw new Error('the picture is smaller than its size says');
                this._surface(id).draw(width, height, stride, pixels);
                return null;
            }
            case 'WatchPointer':
                if (args[0] > 2)
                    throw new Error(`no pointer mode ${args[0]}`);
                this._watchPointer(...args);
                return null;
            case 'GetPointer': {
                const [x, y, modifiers] = global.get_pointer();
                return new GLib.Variant('(iiu)', [x, y, modifiers]);
            }
            default:
                throw new Error(`no method ${method}`);
            }
        }

        _surface(id) {
            if (id >= SURFACE_IDS)
                throw new Error(`no surface ${id}`);
            let surface = this._surfaces.get(id);
            if (!surface) {
                surface = new Surface(this, id);
                this._surfaces.set(id, surface);
            }
            return surface;
        }

        // --- the sensor and GNOME's hot corner ----------------------------

        _setHotSpot(enabled, x, y) {
            if (this._sensor) {
                this._sensor.destroy();
                this._sensor = null;
            }
            const primary = Main.layoutManager.primaryMonitor;
            const atCorner = enabled && primary !== null && x === primary.x && y === primary.y;
            if (enabled) {
                this._sensor = new St.Widget({
                    name: 'murel-sensor', reactive: true, x, y, width: 1, height: 1,
                });
                this._sensor.connect('enter-event', () => {
                    this.emit('HotSpotEntered', null);
                    return Clutter.EVENT_PROPAGATE;
                });
                Main.layoutManager.addTopChrome(this._sensor);
            }
            this._suppressHotCorner(atCorner);
        }

        // The primary monitor's hot corner stays, but neither its pressure
        // barrier nor its fallback actor can fire; rebuilt hot corners are
        // kept so too. Giving it back rebuilds them from the user's setting,
        // which is never written.
        _suppressHotCorner(on) {
            if (on === this._sensorAtCorner) {
                if (on)
                    this._quietHotCorners();
                return;
            }
            this._sensorAtCorner = on;
            if (on) {
                this._hotCornersChanged = Main.layoutManager.connect('hot-corners-changed',
                    () => this._quietHotCorners());
                this._quietHotCorners();
                if (!loggedHotCorner) {
                    loggedHotCorner = true;
                    log('Murel: GNOME\'s Activities hot corner is kept from opening while ' +
                        'Murel\'s corner is at the top-left; the Super key still opens it');
                }
            } else {
                Main.layoutManager.disconnect(this._hotCornersChanged);
                this._hotCornersChanged = 0;
                Main.layoutManager._updateHotCorners();
            }
        }

        _quietHotCorners() {
            const index = Main.layoutManager.primaryIndex;
            const corner = Main.layoutManager.hotCorners[index];
            if (!corner)
                return;
            corner.setBarrierSize(0);
            if (corner._corner)
                corner._corner.reactive = false;
        }

        // --- the pointer anywhere -----------------------------------------

        _watchPointer(mode, modifiers) {
            this._pointerMode = mode;
            this._pointerModifiers = modifiers;
            this._pointerHeld = false;
            this._lastPointer = null;
            if (mode !== 0 && !this._trackerId) {
                this._tracker = cursorTracker();
                this._trackerId = this._tracker.connect('position-invalidated',
                    () => this._pointerMoved());
            } else if (mode === 0 && this._trackerId) {
                this._tracker.disconnect(this._trackerId);
                this._trackerId = 0;
                this._tracker = null;
            }
        }

        _pointerMoved() {
            const [x, y, modifiers] = global.get_pointer();
            const key = `${x},${y},${modifiers}`;
            if (key === this._lastPointer)
                return;
            this._lastPointer = key;
            if (this._pointerMode === 2) {
                const wanted = this._pointerModifiers;
                const held = (modifiers & wanted) === wanted;
                if (!held && !this._pointerHeld)
                    return;
                this._pointerHeld = held;
            }
            this.emit('Pointer', new GLib.Variant('(iiu)', [x, y, modifiers]));
        }
    }

    return new MurelShell();
}
