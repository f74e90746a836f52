/* Murel's GNOME Shell extension: what both of its forms share (GNOME 43/44,
 * whose extensions are scripts, and GNOME 45 and later, whose extensions are
 * ES modules). The build joins the files of core/ into one core.js, in the
 * order its CMakeLists gives; it imports nothing: each form's entry file
 * hands it the shell's modules, so one text serves both (the build appends
 * the export for the module form).
 *
 * The extension draws, Murel decides: Murel names a one-pixel sensor and
 * hands over the pictures of its surfaces; the extension shows them in top
 * chrome and sends back what the pointer does, to Murel alone
 * (org.murel.Shell1.xml, installed beside this file, is the contract).
 *
 *   base.js     names, the shell's modules, event helpers
 *   caller.js   who may call: Murel's own program, first in its name's queue
 *   surface.js  a surface: its actor, its picture, the pointer over it
 *   sensor.js   the corner's sensor and GNOME's hot corner
 *   pointer.js  the pointer anywhere, while Murel asks for it
 *   tray.js     Murel's button in the top bar where no tray host is
 *   shell.js    the bus object that ties them together, enable and disable */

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
const DAEMON = ['org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus'];
const WHEEL_NOTCH = 120;
const SURFACE_IDS = 2;
const TRAY_ROLE = 'murel';

// The shell's modules, set by createMurelShell before anything runs.
let Clutter, Cogl, Gio, GLib, St, Meta, Main, PanelMenu, PopupMenu, shellGlobal;

// Clutter's modifier bits of the pointer's buttons (1 to 5).
const BUTTONS_MASK = 0x1f00;

// Once in the shell's life, however often the extension is enabled.
let loggedHotCorner = false;
// The pointing devices that have sent smooth scrolling of their own, whose
// steps are then left out (by name: a device's wrapper may not last).
const smoothDevices = new Set();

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

// One notch is one step, as Qt's angle deltas, or null for an event that
// repeats another. Mutter marks the copy it makes as emulated: 48 makes the
// smooth event of a wheel's step, and the steps of a touchpad's smooth
// scrolling. Mutter 43 sends a wheel's notch both as smooth scrolling and
// as a step, neither marked (as 48 does on X11): where a device sends
// smooth scrolling that is not a copy, its steps are left out.
function wheelSteps(event) {
    if (isEmulated(event))
        return null;
    const device = event.get_source_device();
    const key = device ? device.get_device_name() : '';
    if (event.get_scroll_direction() === Clutter.ScrollDirection.SMOOTH)
        smoothDevices.add(key);
    else if (smoothDevices.has(key))
        return null;
    const [dx, dy] = wheelDelta(event);
    return dx || dy ? [dx, dy] : null;
}

// The backend's since mutter 48, the display's before.
function cursorTracker() {
    if (shellGlobal.backend?.get_cursor_tracker)
        return shellGlobal.backend.get_cursor_tracker();
    return Meta.CursorTracker.get_for_display(shellGlobal.display);
}

// Picture bytes into an image content; GNOME 48's takes the Cogl context first.
function imageContent(width, height, stride, pixels) {
    const content = St.ImageContent.new_with_preferred_size(width, height);
    const bytes = new GLib.Bytes(pixels);
    const format = Cogl.PixelFormat.BGRA_8888_PRE;
    try {
        content.set_bytes(bytes, format, width, height, stride);
    } catch (e) {
        const context = shellGlobal.stage.context.get_backend().get_cogl_context();
        content.set_bytes(context, bytes, format, width, height, stride);
    }
    return content;
}

// Top chrome, above the top bar and every window, yet below the modal
// dialogs (and what comes after them: the lock screen's shield).
function keepBelowDialogs(actor) {
    const { uiGroup, modalDialogGroup } = Main.layoutManager;
    if (modalDialogGroup && modalDialogGroup.get_parent() === uiGroup)
        uiGroup.set_child_below_sibling(actor, modalDialogGroup);
    else
        uiGroup.set_child_above_sibling(actor, null);
}

// A call to the bus daemon; then(value) with the reply unpacked, or null.
function askDaemon(conn, method, signature, args, then) {
    conn.call(...DAEMON, method, new GLib.Variant(signature, args), null,
        Gio.DBusCallFlags.NONE, -1, null, (c, result) => {
            let value = null;
            try {
                value = c.call_finish(result).deepUnpack();
            } catch (e) {
            }
            then(value);
        });
}
