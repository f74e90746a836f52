/* The pointer anywhere on the desktop, from the cursor tracker (nothing
 * polls), while Murel asks for it: mode 1 every motion, mode 2 every motion
 * while all of the modifiers are held and one report when that ends. */
class PointerWatch {
    // onPointer(x, y, modifiers): a report.
    constructor(onPointer) {
        this._onPointer = onPointer;
        this._mode = 0;
        this._modifiers = 0;
        this._held = false;
        this._last = null;
        this._tracker = null;
        this._trackerId = 0;
    }

    watch(mode, modifiers) {
        this._mode = mode;
        this._modifiers = modifiers;
        this._held = false;
        this._last = null;
        if (mode !== 0 && !this._trackerId) {
            this._tracker = cursorTracker();
            this._trackerId = this._tracker.connect('position-invalidated', () => this._moved());
        } else if (mode === 0 && this._trackerId) {
            this._tracker.disconnect(this._trackerId);
            this._trackerId = 0;
            this._tracker = null;
        }
    }

    destroy() {
        this.watch(0, 0);
    }

    _moved() {
        const [x, y, modifiers] = shellGlobal.get_pointer();
        const key = `${x},${y},${modifiers}`;
        if (key === this._last)
            return;
        this._last = key;
        if (this._mode === 2) {
            const held = (modifiers & this._modifiers) === this._modifiers;
            if (!held && !this._held)
                return;
            this._held = held;
        }
        this._onPointer(x, y, modifiers);
    }
}
