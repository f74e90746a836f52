// Both forms of the extension loaded by gjs outside the shell, each against
// stand-ins of its own shell's modules (stubs/, as GNOME 43 or 48 offers
// them): the script form (GNOME 43 and 44) as GNOME 43 loads it, the ES
// module form (GNOME 45 to 48) as GNOME 48 does. Gio, GLib and a bus are real
// (a private one). Checks that each form loads, lists the shell versions it
// can load on, and that its core keeps the contract: only Murel's program,
// first in the queue for org.murel.Murel, is answered, the sensor at the
// top-left quiets GNOME's hot corner, a wheel's notch is one step, over
// Murel's top-bar button too, the pointer watch reports, disable() takes
// everything and enable() builds it again, and everything goes with the
// owner.
//
//   gjs -m extension_module_test.js EXTENSION_DIR STUBS_DIR
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import system from 'system';

const [extensionDir, stubsDir] = system.programArgs;
let failures = 0;

function check(condition, what) {
    if (!condition) {
        failures++;
        printerr(`FAIL: ${what}`);
    } else {
        print(`ok: ${what}`);
    }
}

function copy(from, to) {
    Gio.File.new_for_path(from).copy(Gio.File.new_for_path(to), Gio.FileCopyFlags.OVERWRITE,
        null, null);
}

function names(path) {
    const children = Gio.File.new_for_path(path).enumerate_children('standard::name', 0, null);
    const found = [];
    for (let info; (info = children.next_file(null));)
        found.push(info.get_name());
    return found;
}

function readText(path) {
    return new TextDecoder().decode(GLib.file_get_contents(path)[1]);
}

// The form as installed (the whole of forms/FORM), with the stand-ins of
// shell API beside it in stubs/.
function stage(form, api) {
    const dir = GLib.dir_make_tmp('murel-extension-XXXXXX');
    GLib.mkdir_with_parents(`${dir}/stubs`, 0o700);
    for (const name of names(stubsDir))
        copy(`${stubsDir}/${name}`, `${dir}/stubs/${name}`);
    GLib.file_set_contents(`${dir}/stubs/api.js`, `export const VERSION = ${api};\n`);
    for (const name of names(`${extensionDir}/forms/${form}`))
        copy(`${extensionDir}/forms/${form}/${name}`, `${dir}/${name}`);
    // This process stands for Murel: its program is the one answered.
    const metadata = metadataOf(dir);
    metadata['murel-programs'] = [GLib.file_read_link('/proc/self/exe')];
    GLib.file_set_contents(`${dir}/metadata.json`, JSON.stringify(metadata));
    return dir;
}

// GNOME 45 and later import extension.js and make its default class with
// the metadata; its imports of the shell's modules point at the stand-ins.
async function loadModuleForm(dir) {
    const text = readText(`${dir}/extension.js`)
        .replace(/'gi:\/\/(Clutter|Cogl|Meta|St)'/g, "'./stubs/$1.js'")
        .replace(/'resource:\/\/\/org\/gnome\/shell\/(?:ui|extensions)\/(\w+)\.js'/g,
            "'./stubs/$1.js'");
    GLib.file_set_contents(`${dir}/extension.js`, text);
    const { default: MurelExtension } = await import(`file://${dir}/extension.js`);
    return new MurelExtension({ uuid: 'murel@murel.org', dir: Gio.File.new_for_path(dir) });
}

// GNOME 43 and 44 run extension.js as a script with the shell's importer,
// whose imports.gi, imports.ui and imports.misc are here the stand-ins, and
// load the extension's own files (Me.imports) with gjs's importer.
async function loadScriptForm(dir) {
    const gi = await import(`file://${dir}/stubs/gi.js`);
    const ui = {
        main: await import(`file://${dir}/stubs/main.js`),
        panelMenu: await import(`file://${dir}/stubs/panelMenu.js`),
        popupMenu: await import(`file://${dir}/stubs/popupMenu.js`),
    };
    imports.searchPath.unshift(GLib.path_get_dirname(dir));
    const Me = { dir: Gio.File.new_for_path(dir), imports: imports[GLib.path_get_basename(dir)] };
    imports.searchPath.shift();
    const shellImports = {
        gi: {
            Clutter: gi.Clutter, Cogl: gi.Cogl, Gio, GLib, GObject: {}, St: gi.St, Meta: gi.Meta,
        },
        ui,
        misc: { extensionUtils: { getCurrentExtension: () => Me } },
    };
    // eslint-disable-next-line no-new-func
    const script = `${readText(`${dir}/extension.js`)}\nreturn init;`;
    const init = new Function('imports', 'global', script);
    return init(shellImports, globalThis.global)();
}

function connect(bus) {
    return Gio.DBusConnection.new_for_address_sync(bus.get_bus_address(),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, null, null);
}

function call(conn, dest, path, iface, method, params, type = null) {
    return new Promise((resolve, reject) => {
        conn.call(dest, path, iface, method, params, type, Gio.DBusCallFlags.NONE, 5000, null,
            (c, result) => {
                try {
                    resolve(c.call_finish(result));
                } catch (e) {
                    reject(e);
                }
            });
    });
}

function shell(conn, method, signature = null, args = null) {
    return call(conn, 'org.murel.Shell', '/org/murel/Shell', 'org.murel.Shell1', method,
        signature ? new GLib.Variant(signature, args) : null);
}

function bus(conn, method, signature, args) {
    return call(conn, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
        method, new GLib.Variant(signature, args));
}

function until(predicate, what) {
    return new Promise((resolve, reject) => {
        const deadline = GLib.get_monotonic_time() + 5e6;
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 10, () => {
            if (predicate()) {
                resolve();
                return GLib.SOURCE_REMOVE;
            }
            if (GLib.get_monotonic_time() > deadline) {
                reject(new Error(`${what}: not within 5 s`));
                return GLib.SOURCE_REMOVE;
            }
            return GLib.SOURCE_CONTINUE;
        });
    });
}

async function refused(promise) {
    try {
        await promise;
        return null;
    } catch (e) {
        return Gio.DBusError.get_remote_error(e);
    }
}

function metadataOf(dir) {
    return JSON.parse(readText(`${dir}/metadata.json`));
}

// The forms' metadata: each lists the versions that form loads on, and the
// folder's top is one of them whole.
function checkForms() {
    const versions = {
        43: ['43', '44'],
        45: ['45', '46', '47', '48'],
    };
    for (const [form, wanted] of Object.entries(versions)) {
        const metadata = metadataOf(`${extensionDir}/forms/${form}`);
        check(metadata['shell-version'].join() === wanted.join(),
            `forms/${form} is for GNOME ${wanted.join(', ')}`);
        check(metadata.uuid === 'murel@murel.org', `forms/${form} has the extension's uuid`);
    }
    const top = Object.keys(versions).filter(form =>
        readText(`${extensionDir}/forms/${form}/extension.js`) ===
            readText(`${extensionDir}/extension.js`) &&
        readText(`${extensionDir}/forms/${form}/core.js`) === readText(`${extensionDir}/core.js`) &&
        readText(`${extensionDir}/forms/${form}/metadata.json`) ===
            readText(`${extensionDir}/metadata.json`));
    check(top.length === 1, `the folder's top is one form whole (${top})`);
}

// The Shell1 signals that reach conn, in order.
function collectSignals(conn) {
    const signals = [];
    const id = conn.signal_subscribe(null, 'org.murel.Shell1', null, '/org/murel/Shell', null,
        Gio.DBusSignalFlags.NONE, (_c, _sender, _path, _iface, name, params) =>
            signals.push([name, params.deepUnpack()]));
    return { signals, close: () => conn.signal_unsubscribe(id) };
}

// A process of another program (a copy of gjs elsewhere) that takes
// Murel's name first, and once org.murel.TestGo appears calls the extension
// and prints what each call got.
const SQUATTER = `
const { Gio, GLib } = imports.gi;
const conn = Gio.DBus.session;
const daemon = (method, args) => conn.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
    'org.freedesktop.DBus', method, new GLib.Variant('(s' + (args.length > 1 ? 'u' : '') + ')',
        args), null, 0, -1, null).deepUnpack()[0];
daemon('RequestName', ['org.murel.Murel', 4]);
print('owned');
while (!daemon('NameHasOwner', ['org.murel.TestGo']))
    GLib.usleep(10000);
print([['GetPointer', null], ['SetHotSpot', new GLib.Variant('(bii)', [true, 0, 0])],
    ['WatchPointer', new GLib.Variant('(uu)', [1, 0])]].map(([method, args]) => {
    try {
        conn.call_sync('org.murel.Shell', '/org/murel/Shell', 'org.murel.Shell1', method, args,
            null, 0, 5000, null);
        return 'answered';
    } catch (e) {
        return Gio.DBusError.get_remote_error(e);
    }
}).join(' '));
new GLib.MainLoop(null, false).run();
`;

function startSquatter(dir) {
    const program = `${dir}/not-murel`;
    Gio.Subprocess.new(['cp', GLib.find_program_in_path('gjs'), program], 0).wait_check(null);
    const proc = Gio.Subprocess.new([program, '-c', SQUATTER], Gio.SubprocessFlags.STDOUT_PIPE);
    const out = new Gio.DataInputStream({ base_stream: proc.get_stdout_pipe() });
    const line = () => new Promise(resolve => out.read_line_async(0, null,
        (stream, result) => resolve(stream.read_line_finish_utf8(result)[0])));
    return { proc, line };
}

// The shell's disable() and enable() again, as around the lock screen.
function relock(extension) {
    extension.disable();
    extension.enable();
}

// A StatusNotifierItem of the test's own, which records Scroll.
function serveItem(conn) {
    const scrolls = [];
    const info = Gio.DBusNodeInfo.new_for_xml(`<node><interface name="org.kde.StatusNotifierItem">
        <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/>
        </method></interface></node>`).interfaces[0];
    const id = conn.register_object('/StatusNotifierItem', info,
        (_c, _sender, _path, _iface, method, params, invocation) => {
            scrolls.push(params.deepUnpack().join());
            invocation.return_value(null);
        }, null, null);
    return { scrolls, close: () => conn.unregister_object(id) };
}

async function exercise(testBus, form, api) {
    const what = text => `${text} (form ${form} on GNOME ${api})`;
    const dir = stage(form, api);
    const gi = await import(`file://${dir}/stubs/gi.js`);
    globalThis.global = gi.shellGlobal([12, 34, 4]);
    const extension = form === 45 ? await loadModuleForm(dir) : await loadScriptForm(dir);
    const Main = await import(`file://${dir}/stubs/main.js`);
    const { calls } = gi;
    extension.enable();

    const murel = connect(testBus);
    const foreign = connect(testBus);
    const received = collectSignals(murel);
    const item = serveItem(murel);
    let named = false;
    const watch = Gio.bus_watch_name_on_connection(murel, 'org.murel.Shell', 0,
        () => (named = true), () => (named = false));
    await until(() => named, what('the extension to take its name'));
    Gio.bus_unwatch_name(watch);

    // Another program holds Murel's name before Murel starts; Murel,
    // queued behind it, is answered, and the other program is not.
    const squatter = startSquatter(dir);
    check(await squatter.line() === 'owned', what('a squatter owns Murel\'s name'));
    check((await bus(murel, 'RequestName', '(su)', ['org.murel.Murel', 0])).deepUnpack()[0] === 2,
        what('Murel queued for its name'));
    const pointer = (await shell(murel, 'GetPointer')).deepUnpack();
    check(pointer.join() === '12,34,4', what('Murel, queued, gets the pointer'));
    await bus(foreign, 'RequestName', '(su)', ['org.murel.TestGo', 4]);
    const answers = await squatter.line();
    check(answers === Array(3).fill('org.freedesktop.DBus.Error.AccessDenied').join(' '),
        what(`every call of the squatter refused (${answers})`));
    check(Main.layoutManager.shown('murel-sensor').length === 0,
        what('the squatter\'s call armed no sensor'));
    squatter.proc.force_exit();
    await new Promise(resolve => squatter.proc.wait_async(null, () => resolve()));
    // A process of Murel's own program that is not first for the name.
    check(await refused(shell(foreign, 'SetHotSpot', '(bii)', [true, 0, 0])) ===
        'org.freedesktop.DBus.Error.AccessDenied', what('a caller not queued is refused'));

    await shell(murel, 'SetHotSpot', '(bii)', [true, 0, 0]);
    check(Main.layoutManager.shown('murel-sensor').length === 1, what('the sensor is shown'));
    check(Main.layoutManager.hotCorners[0].barrierSize === 0, what('the hot corner is quiet'));
    await shell(murel, 'SetHotSpot', '(bii)', [true, 1919, 0]);
    check(calls.includes('_updateHotCorners') &&
        Main.layoutManager.hotCorners[0].barrierSize === 36, what('the hot corner given back'));
    check(Main.layoutManager.shown('murel-sensor').length === 1, what('one sensor after a move'));
    await shell(murel, 'SetHotSpot', '(bii)', [true, 0, 0]);

    await shell(murel, 'Place', '(uiiiib)', [0, 10, 20, 2, 2, true]);
    await shell(murel, 'Draw', '(uiiiay)', [0, 2, 2, 8, new Uint8Array(16)]);
    const [surface] = Main.layoutManager.shown('murel-surface-0');
    check(surface && surface.visible && surface.reactive && surface.content?.bytes === 16,
        what('the surface is placed and drawn'));
    check(await refused(shell(murel, 'Draw', '(uiiiay)', [0, 2, 2, 8, new Uint8Array(15)])) ===
        'org.freedesktop.DBus.Error.InvalidArgs', what('a short picture is refused'));

    // One notch of a wheel, up then down, is one step each; a touchpad's
    // smooth scrolling counts, not the steps made of it.
    const wheels = () => received.signals.filter(([name]) => name === 'PointerWheel')
        .map(([, args]) => args.join());
    for (const event of [...gi.wheelNotch(true), ...gi.wheelNotch(false),
        ...gi.touchpadNotch(false)])
        surface.emit('scroll-event', event);
    await until(() => wheels().length >= 4, what('the wheel steps'));
    await shell(murel, 'GetPointer');
    check(wheels().join(' ') === '0,0,120 0,0,-120 0,0,-60 0,0,-60',
        what(`a notch is one step (${wheels().join(' ')})`));

    // A press on the surface that the stage would hand to what the pointer
    // reached after it (Clutter's queue) is the surface's, grabbed until the
    // release; not under another's grab (a menu), not with a button already
    // held elsewhere, nor where another actor is on top.
    const clutterStage = globalThis.global.stage;
    const crossing = () => received.signals.filter(([name]) =>
        ['PointerEnter', 'PointerLeave', 'PointerButton'].includes(name))
        .map(([name, args]) => `${name}:${args.join()}`);
    clutterStage.eventActor = { name: 'the background' };
    clutterStage.pickActor = surface;
    check(clutterStage.capture(gi.buttonEvent(true, 1, 11, 21)) && clutterStage.grabs === 1,
        what('a press handed elsewhere is the surface\'s, grabbed'));
    check(!clutterStage.capture(gi.buttonEvent(true, 3, 11, 21)),
        what('the grab\'s own presses pass'));
    surface.emit('button-release-event', gi.buttonEvent(false, 1, 30, 21));
    check(clutterStage.grabs === 0, what('the release ends the grab'));
    clutterStage.grabActor = { name: 'a menu' };
    const underMenu = clutterStage.capture(gi.buttonEvent(true, 1, 11, 21));
    clutterStage.grabActor = null;
    const held = clutterStage.capture(gi.buttonEvent(true, 3, 11, 21,
        gi.Clutter.ModifierType.BUTTON1_MASK | gi.Clutter.ModifierType.BUTTON3_MASK));
    clutterStage.pickActor = { name: 'a window above' };
    const covered = clutterStage.capture(gi.buttonEvent(true, 1, 11, 21));
    clutterStage.eventActor = clutterStage.pickActor = surface;
    const ours = clutterStage.capture(gi.buttonEvent(true, 1, 11, 21));
    check(!underMenu && !held && !covered && !ours && clutterStage.grabs === 0,
        what(`other presses pass (${[underMenu, held, covered, ours]})`));
    await shell(murel, 'GetPointer');
    check(crossing().join(' ') === 'PointerEnter:0,1,1 PointerButton:0,1,true ' +
        'PointerButton:0,1,false PointerLeave:0',
        what(`Murel sees the press where it was (${crossing().join(' ')})`));

    const pointers = () => received.signals.filter(([name]) => name === 'Pointer')
        .map(([, args]) => args.join());
    await shell(murel, 'WatchPointer', '(uu)', [1, 0]);
    gi.tracker.emit('position-invalidated');
    await until(() => pointers().length === 1, what('the pointer reported'));
    check(pointers()[0] === '12,34,4', what('the cursor tracker reports the pointer'));

    // No tray host on this bus: Murel's button in the top bar, whose wheel
    // steps as over a tray icon, whole notches only.
    const buttons = () => Object.values(Main.panel.statusArea).filter(b => b.name === 'murel-tray');
    await until(() => buttons().length === 1, what('Murel\'s button in the top bar'));
    for (const event of [...gi.wheelNotch(true), ...gi.touchpadNotch(false)])
        buttons()[0].emit('scroll-event', event);
    await until(() => item.scrolls.length >= 2, what('the wheel over the button'));
    check(item.scrolls.join(' ') === '120,vertical -120,vertical',
        what(`the button's wheel steps (${item.scrolls.join(' ')})`));

    // Disabled and enabled again with the button there: everything goes
    // with disable(), and enable() builds it afresh, one button.
    const [button] = buttons();
    relock(extension);
    check(button.destroyed && surface.destroyed, what('disable() took the button and the surface'));
    check(Main.layoutManager.shown('murel-sensor').length === 0, what('disable() took the sensor'));
    check(gi.tracker._handlers.size === 0, what('disable() let the cursor tracker go'));
    check(clutterStage._handlers.size === 0, what('disable() let the stage\'s capture go'));
    await until(() => buttons().length === 1, what('the button back after enable()'));
    await shell(murel, 'SetHotSpot', '(bii)', [true, 0, 0]);
    check(Main.layoutManager.shown('murel-sensor').length === 1, what('answered after enable()'));
    relock(extension);
    await until(() => buttons().length === 1, what('the button back after a second enable()'));

    calls.length = 0;
    await shell(murel, 'SetHotSpot', '(bii)', [true, 0, 0]);
    await shell(murel, 'Place', '(uiiiib)', [0, 10, 20, 2, 2, true]);
    const [again] = Main.layoutManager.shown('murel-surface-0');
    await bus(murel, 'ReleaseName', '(s)', ['org.murel.Murel']);
    await until(() => again.destroyed, what('the surface gone with the owner'));
    check(Main.layoutManager.shown('murel-sensor').length === 0,
        what('the sensor gone with the owner'));
    check(calls.includes('_updateHotCorners'), what('the hot corner given back with the owner'));
    check(buttons().length === 0, what('the button gone with the owner'));

    extension.disable();
    await until(() => true, 'a turn of the loop');
    check(await refused(shell(murel, 'GetPointer')) ===
        'org.freedesktop.DBus.Error.ServiceUnknown', what('the name released on disable'));
    item.close();
    received.close();
    murel.close_sync(null);
    foreign.close_sync(null);
    remove(Gio.File.new_for_path(dir));
}

async function main(testBus) {
    checkForms();
    await exercise(testBus, 43, 43);
    await exercise(testBus, 45, 48);
}

function remove(file) {
    if (file.query_file_type(Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, null) ===
        Gio.FileType.DIRECTORY) {
        const children = file.enumerate_children('standard::name',
            Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, null);
        for (let info; (info = children.next_file(null));)
            remove(file.get_child(info.get_name()));
    }
    file.delete(null);
}

// A bus of the test's own, the session bus of this process.
const daemon = Gio.Subprocess.new(['dbus-daemon', '--session', '--nofork', '--print-address=1',
    '--address=unix:tmpdir=/tmp'], Gio.SubprocessFlags.STDOUT_PIPE);
const address = new Gio.DataInputStream({ base_stream: daemon.get_stdout_pipe() })
    .read_line_utf8(null)[0];
GLib.setenv('DBUS_SESSION_BUS_ADDRESS', address, true);
const testBus = { get_bus_address: () => address };
const loop = new GLib.MainLoop(null, false);
main(testBus).catch(e => {
    failures++;
    printerr(`FAIL: ${e}\n${e.stack}`);
}).finally(() => loop.quit());
loop.run();
daemon.force_exit();
daemon.wait(null);
system.exit(failures ? 1 : 0);
