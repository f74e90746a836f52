/* Murel's button in the top bar where no StatusNotifierItem host is: the
 * menu Murel publishes (dbusmenu), opened by either button as Murel's tray
 * icon opens it, and the wheel over it stepping the volume as over the
 * icon. It lives as long as its caller does, and no longer than the
 * extension. */
function stripMnemonic(label) {
    return label.replace(/_(.)/g, '$1');
}

class TrayButton {
    // owner: the caller's unique name; dir: the extension's folder.
    constructor(conn, owner, dir) {
        this._conn = conn;
        this._owner = owner;
        this._cancel = new Gio.Cancellable();
        this._revision = null;
        this._wheel = 0;
        this.button = new PanelMenu.Button(0.0, 'Murel', false);
        this.button.name = 'murel-tray';
        this.button.menu.actor.name = 'murel-tray-menu';
        this.button.add_child(new St.Icon({
            gicon: Gio.FileIcon.new(dir.get_child('murel.svg')),
            style_class: 'system-status-icon',
        }));
        this.button.connect('scroll-event', (_actor, event) => {
            this._scrolled(event);
            return Clutter.EVENT_STOP;
        });
        this.button.menu.connect('open-state-changed', (_menu, open) => {
            if (open)
                this._refresh();
        });
        this._subscriptions = ['LayoutUpdated', 'ItemsPropertiesUpdated'].map(signal =>
            conn.signal_subscribe(owner, MENU_IFACE, signal, MENU_PATH, null,
                Gio.DBusSignalFlags.NONE, () => this._refresh()));
        // A button of ours left by an extension that was never disabled
        // (the shell's own error) would make the shell refuse this one.
        const stale = Main.panel.statusArea[TRAY_ROLE];
        if (stale?.name === 'murel-tray')
            stale.destroy();
        try {
            Main.panel.addToStatusArea(TRAY_ROLE, this.button);
        } catch (e) {
            logError(e, 'Murel: the top bar took no button of Murel\'s');
        }
        this._refresh();
    }

    get owner() {
        return this._owner;
    }

    // Whole notches only: Murel reads a delta of one as a notch down, as
    // some tray hosts send it.
    _scrolled(event) {
        const steps = wheelSteps(event);
        if (!steps)
            return;
        this._wheel += steps[1];
        const notches = Math.trunc(this._wheel / WHEEL_NOTCH);
        if (notches === 0)
            return;
        this._wheel -= notches * WHEEL_NOTCH;
        this._call(ITEM_PATH, ITEM_IFACE, 'Scroll',
            new GLib.Variant('(is)', [notches * WHEEL_NOTCH, 'vertical']));
    }

    _call(path, iface, method, parameters, reply) {
        this._conn.call(this._owner, path, iface, method, parameters, null,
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
                    shellGlobal.get_current_time()])));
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
