// The extension's GNOME 45+ form (ES modules) loaded by gjs -m outside the
// shell: the shell's modules are stand-ins (stubs/), Gio, GLib and a bus are
// real (a private one). Checks that the form loads and that its core keeps
// the contract: only the owner of org.murel.Murel is answered, the sensor at
// the top-left quiets GNOME's hot corner, and everything goes with the owner.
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

// The form as installed, its imports of the shell's modules pointed at the
// stand-ins.
function stage() {
    const dir = GLib.dir_make_tmp('murel-extension-XXXXXX');
    GLib.mkdir_with_parents(`${dir}/stubs`, 0o700);
    const stubs = Gio.File.new_for_path(stubsDir).enumerate_children('standard::name', 0, null);
    for (let info; (info = stubs.next_file(null));)
        copy(`${stubsDir}/${info.get_name()}`, `${dir}/stubs/${info.get_name()}`);
    for (const name of ['org.murel.Shell1.xml', 'murel.svg', 'metadata.json'])
        copy(`${extensionDir}/${name}`, `${dir}/${name}`);
    copy(`${extensionDir}/forms/45/core.js`, `${dir}/core.js`);
    const [, bytes] = GLib.file_get_contents(`${extensionDir}/forms/45/extension.js`);
    const text = new TextDecoder().decode(bytes)
        .replace(/'gi:\/\/(Clutter|Cogl|Meta|St)'/g, "'./stubs/$1.js'")
        .replace(/'resource:\/\/\/org\/gnome\/shell\/(?:ui|extensions)\/(\w+)\.js'/g,
            "'./stubs/$1.js'");
    GLib.file_set_contents(`${dir}/extension.js`, text);
    return dir;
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

async function main(testBus) {
    const dir = stage();
    globalThis.global = {
        display: {},
        stage: {},
        get_pointer: () => [12, 34, 4],
        get_current_time: () => 0,
    };
    const { default: MurelExtension } = await import(`file://${dir}/extension.js`);
    const Main = await import(`file://${dir}/stubs/main.js`);
    const { calls } = await import(`file://${dir}/stubs/gi.js`);
    const extension = new MurelExtension({ uuid: 'murel@murel.org', dir: Gio.File.new_for_path(dir) });
    extension.enable();

    const murel = connect(testBus);
    const foreign = connect(testBus);
    let named = false;
    const watch = Gio.bus_watch_name_on_connection(murel, 'org.murel.Shell', 0,
        () => (named = true), () => (named = false));
    await until(() => named, 'the extension to take its name');
    Gio.bus_unwatch_name(watch);
    await bus(murel, 'RequestName', '(su)', ['org.murel.Murel', 4]);

    check(await refused(shell(foreign, 'SetHotSpot', '(bii)', [true, 0, 0])) ===
        'org.freedesktop.DBus.Error.AccessDenied', 'a foreign caller is refused');
    check(Main.layoutManager.shown('murel-sensor').length === 0, 'the foreign call did nothing');
    const pointer = (await shell(murel, 'GetPointer')).deepUnpack();
    check(pointer.join() === '12,34,4', 'the owner gets the pointer');

    await shell(murel, 'SetHotSpot', '(bii)', [true, 0, 0]);
    check(Main.layoutManager.shown('murel-sensor').length === 1, 'the sensor is shown');
    check(Main.layoutManager.hotCorners[0].barrierSize === 0, 'the hot corner is quiet');
    await shell(murel, 'SetHotSpot', '(bii)', [true, 1919, 0]);
    check(calls.includes('_updateHotCorners') &&
        Main.layoutManager.hotCorners[0].barrierSize === 36, 'the hot corner given back');
    check(Main.layoutManager.shown('murel-sensor').length === 1, 'one sensor after a move');
    await shell(murel, 'SetHotSpot', '(bii)', [true, 0, 0]);

    await shell(murel, 'Place', '(uiiiib)', [0, 10, 20, 2, 2, true]);
    await shell(murel, 'Draw', '(uiiiay)', [0, 2, 2, 8, new Uint8Array(16)]);
    const [surface] = Main.layoutManager.shown('murel-surface-0');
    check(surface && surface.visible && surface.reactive && surface.content.bytes === 16,
        'the surface is placed and drawn');
    check(await refused(shell(murel, 'Draw', '(uiiiay)', [0, 2, 2, 8, new Uint8Array(15)])) ===
        'org.freedesktop.DBus.Error.InvalidArgs', 'a short picture is refused');

    calls.length = 0;
    await bus(murel, 'ReleaseName', '(s)', ['org.murel.Murel']);
    await until(() => surface.destroyed, 'the surface gone with the owner');
    check(Main.layoutManager.shown('murel-sensor').length === 0, 'the sensor gone with the owner');
    check(calls.includes('_updateHotCorners'), 'the hot corner given back with the owner');

    extension.disable();
    await until(() => true, 'a turn of the loop');
    check(await refused(shell(murel, 'GetPointer')) ===
        'org.freedesktop.DBus.Error.ServiceUnknown', 'the name released on disable');
    murel.close_sync(null);
    foreign.close_sync(null);
    remove(Gio.File.new_for_path(dir));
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
