/* The corner's sensor: a reactive pixel where Murel's corner is, which
 * tells Murel the pointer arrived. While it sits at the primary monitor's
 * top-left, GNOME's Activities hot corner there stays, but neither its
 * pressure barrier nor its fallback actor can fire; hot corners rebuilt
 * meanwhile are kept so too. Giving it back rebuilds them from the user's
 * setting, which is never written. */
class Sensor {
    // onEntered(): the pointer reached the sensor.
    constructor(onEntered) {
        this._onEntered = onEntered;
        this._actor = null;
        this._atCorner = false;
        this._hotCornersChanged = 0;
    }

    // Enabled false removes the sensor and gives the hot corner back.
    set(enabled, x, y) {
        if (this._actor) {
            this._actor.destroy();
            this._actor = null;
        }
        const primary = Main.layoutManager.primaryMonitor;
        if (enabled) {
            this._actor = new St.Widget({
                name: 'murel-sensor', reactive: true, x, y, width: 1, height: 1,
            });
            this._actor.connect('enter-event', () => {
                this._onEntered();
                return Clutter.EVENT_PROPAGATE;
            });
            Main.layoutManager.addTopChrome(this._actor);
            keepBelowDialogs(this._actor);
        }
        this._quiet(enabled && primary !== null && x === primary.x && y === primary.y);
    }

    destroy() {
        this.set(false, 0, 0);
    }

    _quiet(on) {
        if (on === this._atCorner) {
            if (on)
                this._quietHotCorners();
            return;
        }
        this._atCorner = on;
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
        const corner = Main.layoutManager.hotCorners[Main.layoutManager.primaryIndex];
        if (!corner)
            return;
        corner.setBarrierSize(0);
        if (corner._corner)
            corner._corner.reactive = false;
    }
}
