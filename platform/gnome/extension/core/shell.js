/* The bus object org.murel.Shell: Murel's calls to the parts, the parts'
 * signals to Murel alone. Everything it makes is made in enable() or
 * later and goes in disable(), the top bar's button among it, so that the
 * shell may disable and enable it again (as it does around the lock
 * screen) as often as it likes. */
class MurelShell {
    constructor(dir) {
        this._dir = dir;
        this._conn = null;
        this._callers = null;
    }

    get owner() {
        return this._callers?.owner ?? null;
    }

    enable() {
        this._conn = Gio.DBus.session;
        this._surfaces = new Map();
        this._sensor = new Sensor(() => this.emit('HotSpotEntered', null));
        this._pointer = new PointerWatch((x, y, modifiers) =>
            this.emit('Pointer', new GLib.Variant('(iiu)', [x, y, modifiers])));
        this._tray = null;
        this._watcherOwned = true;
        const [, bytes] = this._dir.get_child('org.murel.Shell1.xml').load_contents(null);
        const info = Gio.DBusNodeInfo.new_for_xml(new TextDecoder().decode(bytes))
            .lookup_interface(SHELL_IFACE);
        this._registration = this._conn.register_object(SHELL_PATH, info,
            this._onCall.bind(this), this._onGetProperty.bind(this), () => false);
        this._nameId = Gio.bus_own_name_on_connection(this._conn, SHELL_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        // A new owner starts afresh.
        this._callers = new Callers(this._conn, this._dir, () => this._forget());
        this._watcherWatch = Gio.bus_watch_name_on_connection(this._conn, WATCHER_NAME,
            Gio.BusNameWatcherFlags.NONE,
            () => this._setWatcherOwned(true),
            () => this._setWatcherOwned(false));
    }

    disable() {
        Gio.bus_unwatch_name(this._watcherWatch);
        // Forgets the owner, with everything shown for it.
        this._callers.destroy();
        this._callers = null;
        this._forget();
        Gio.bus_unown_name(this._nameId);
        this._conn.unregister_object(this._registration);
        this._conn = null;
    }

    // Everything shown for the owner goes with it.
    _forget() {
        this._sensor.destroy();
        for (const surface of this._surfaces.values())
            surface.destroy();
        this._surfaces.clear();
        this._pointer.destroy();
        this._updateTray();
    }

    _setWatcherOwned(owned) {
        this._watcherOwned = owned;
        this._updateTray();
    }

    // One button at most, only for the owner there is now, and only while
    // no tray host shows Murel's icon.
    _updateTray() {
        const owner = this.owner;
        const wanted = owner !== null && !this._watcherOwned;
        if (this._tray && (!wanted || this._tray.owner !== owner)) {
            this._tray.destroy();
            this._tray = null;
        }
        if (wanted && !this._tray)
            this._tray = new TrayButton(this._conn, owner, this._dir);
    }

    emit(name, parameters) {
        if (this.owner === null)
            return;
        this._conn.emit_signal(this.owner, SHELL_PATH, SHELL_IFACE, name, parameters);
    }

    // A property's getter cannot wait for the bus: it answers the owner
    // known now. No value is an error for the caller.
    _onGetProperty(_conn, sender, _path, _iface, name) {
        if (sender === null || sender !== this.owner || name !== 'Version')
            return null;
        return new GLib.Variant('u', SHELL_VERSION);
    }

    _onCall(_conn, sender, _path, _iface, method, parameters, invocation) {
        this._callers.check(sender, () => {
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
            'only Murel is answered'));
    }

    _dispatch(method, args) {
        // Disabled while the call was being checked.
        if (this._conn === null)
            throw new Error('the extension is disabled');
        switch (method) {
        case 'SetHotSpot':
            this._sensor.set(...args);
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
            this._pointer.watch(...args);
            return null;
        case 'GetPointer': {
            const [x, y, modifiers] = shellGlobal.get_pointer();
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
}

/**
 * @param {object} shell the shell's modules: Clutter, Cogl, Gio, GLib, GObject,
 *   St, Meta, Main, PanelMenu, PopupMenu, and global
 * @param {object} dir the extension's folder (a Gio.File)
 * @returns {object} the extension: enable() and disable()
 */
function createMurelShell(shell, dir) {
    ({ Clutter, Cogl, Gio, GLib, St, Meta, Main, PanelMenu, PopupMenu } = shell);
    shellGlobal = shell.global;
    return new MurelShell(dir);
}
