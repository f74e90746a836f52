/* Who may call: a process of the shell's own user whose program is one of
 * Murel's (the list in metadata.json, "murel-programs": the installed
 * program, and in the build folder's copy the build's), and of those the
 * first in the queue for Murel's name. A process that took the name before
 * Murel starts is passed over, and Murel, queued behind it, is the caller;
 * any other process is refused, whatever it owns. The bus daemon vouches
 * for the connection's user and process; the process's program is read
 * from /proc. */
class Callers {
    // onOwner(uniqueName or null): the caller changed.
    constructor(conn, dir, onOwner) {
        this._conn = conn;
        this._dir = dir;
        this._onOwner = onOwner;
        this.owner = null;
        this._uid = new Gio.Credentials().get_unix_user();
        // Unique names already judged: a connection keeps its process.
        this._verdicts = new Map();
        this._reviewing = false;
        this._again = false;
        this._waiting = [];
        this._ownerWatch = 0;
        this._nameWatch = Gio.bus_watch_name_on_connection(conn, MUREL_NAME,
            Gio.BusNameWatcherFlags.NONE, () => this.review(), () => this.review());
    }

    destroy() {
        Gio.bus_unwatch_name(this._nameWatch);
        this._setOwner(null);
        this._conn = null;
        // Calls still being checked are refused.
        this._answer(null);
    }

    // sender may call now: then(), else refuse(). A sender that is not the
    // caller known so far may have just come first: the bus is asked again.
    check(sender, then, refuse) {
        if (sender !== null && sender === this.owner) {
            then();
            return;
        }
        this.review(owner => (owner !== null && owner === sender ? then : refuse)());
    }

    // Asks the bus who is first now; then(owner) once it is known, after
    // the owner is set (a new owner starts afresh before its call is
    // served). One question at a time: one asked meanwhile is asked after it,
    // and those waiting get the newer answer.
    review(then = null) {
        if (then)
            this._waiting.push(then);
        if (this._reviewing) {
            this._again = true;
            return;
        }
        if (this._conn === null) {
            this._answer(null);
            return;
        }
        this._reviewing = true;
        this._again = false;
        askDaemon(this._conn, 'ListQueuedOwners', '(s)', [MUREL_NAME], value => {
            this._firstAllowed(value ? value[0] : [], 0, owner => {
                this._reviewing = false;
                if (this._conn !== null && this._again) {
                    this.review();
                    return;
                }
                if (this._conn !== null)
                    this._setOwner(owner);
                this._answer(this._conn !== null ? owner : null);
            });
        });
    }

    _answer(owner) {
        const waiting = this._waiting;
        this._waiting = [];
        for (const then of waiting)
            then(owner);
    }

    _firstAllowed(queue, index, then) {
        if (index >= queue.length) {
            then(null);
            return;
        }
        this._allowed(queue[index], allowed => {
            if (allowed)
                then(queue[index]);
            else
                this._firstAllowed(queue, index + 1, then);
        });
    }

    _allowed(name, then) {
        if (this._verdicts.has(name)) {
            then(this._verdicts.get(name));
            return;
        }
        if (this._conn === null) {
            then(false);
            return;
        }
        askDaemon(this._conn, 'GetConnectionCredentials', '(s)', [name], value => {
            const credentials = value ? value[0] : {};
            const uid = credentials.UnixUserID?.deepUnpack();
            const pid = credentials.ProcessID?.deepUnpack();
            const program = pid !== undefined ? this._program(pid) : null;
            const allowed = uid === this._uid && program !== null &&
                this._programs().includes(program);
            if (!allowed && program !== null)
                log(`Murel: ${name} (process ${pid}, ${program}) is not Murel: refused`);
            this._verdicts.set(name, allowed);
            then(allowed);
        });
    }

    // A program replaced while it runs (an upgrade) is still the one it was.
    _program(pid) {
        try {
            return GLib.file_read_link(`/proc/${pid}/exe`).replace(/ \(deleted\)$/, '');
        } catch (e) {
            return null;
        }
    }

    // Read at each new caller: the list is the extension's own file.
    _programs() {
        try {
            const [, bytes] = this._dir.get_child('metadata.json').load_contents(null);
            const programs = JSON.parse(new TextDecoder().decode(bytes))['murel-programs'];
            return Array.isArray(programs) ? programs : [];
        } catch (e) {
            logError(e, 'Murel: no list of Murel\'s programs in metadata.json');
            return [];
        }
    }

    _setOwner(owner) {
        if (owner === this.owner)
            return;
        if (this._ownerWatch) {
            Gio.bus_unwatch_name(this._ownerWatch);
            this._ownerWatch = 0;
        }
        // A caller queued behind another process leaves no trace on the
        // name's watch: its own connection is watched.
        if (owner !== null) {
            this._ownerWatch = Gio.bus_watch_name_on_connection(this._conn, owner,
                Gio.BusNameWatcherFlags.NONE, null, () => {
                    this._verdicts.delete(owner);
                    this.review();
                });
        }
        this.owner = owner;
        this._onOwner(owner);
    }
}
