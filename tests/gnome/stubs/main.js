// A stand-in for the shell's ui/main.js: the layout manager with its top
// chrome and hot corners, and the top bar.
import { Actor, Emitter, calls } from './gi.js';

class HotCorner {
    constructor() {
        this.barrierSize = 36;
    }

    setBarrierSize(size) {
        this.barrierSize = size;
    }
}

class LayoutManager extends Emitter {
    constructor() {
        super();
        this.chrome = [];
        this.primaryMonitor = { x: 0, y: 0, width: 1920, height: 1080 };
        this.primaryIndex = 0;
        this.hotCorners = [new HotCorner()];
        this.uiGroup = { set_child_above_sibling: () => {} };
    }

    addTopChrome(actor) {
        this.chrome.push(actor);
    }

    trackChrome() {}

    untrackChrome() {}

    _updateHotCorners() {
        calls.push('_updateHotCorners');
        this.hotCorners = [new HotCorner()];
    }

    shown(name) {
        return this.chrome.filter(a => a.name === name && !a.destroyed);
    }
}

export const layoutManager = new LayoutManager();
export const panel = {
    statusArea: {},
    // As the shell's: a second indicator of a role is refused.
    addToStatusArea(role, button) {
        if (this.statusArea[role]) {
            throw new Error('Extension point conflict: there is already a status indicator ' +
                `for role ${role}`);
        }
        this.statusArea[role] = button;
        button.connect('destroy', () => delete this.statusArea[role]);
    },
};
export { Actor };
