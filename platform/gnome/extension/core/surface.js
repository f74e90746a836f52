/* A surface of Murel's (the panel, the indicator): an actor in top chrome,
 * shown and reactive as Murel says, whose pointer events go back to Murel.
 * While a button is held over it the pointer is grabbed, so that a drag
 * goes on however fast the pointer leaves the actor: Murel moves the
 * surface after the pointer, a frame or more behind it.
 *
 * Clutter picks the actor under the pointer as each event arrives, but
 * hands a queued press to the actor the pointer is over once it gets to
 * it: a press followed at once by motion off the surface (a fast drag from
 * near its edge, or any press while the shell is busy) goes to whatever
 * the pointer reached, and the surface gets a leave instead. While the
 * surface takes input, the stage's capture gives it such a press first. */
class Surface {
    constructor(owner, id) {
        this._owner = owner;
        this._id = id;
        this._grab = null;
        this._held = new Set();
        this._motionQueued = 0;
        this._pressCatch = 0;
        // Murel was told the pointer is over the surface, and not since that
        // it left.
        this._inside = false;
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
        // Clutter lets no handler stop a crossing event: those return
        // EVENT_PROPAGATE, the others EVENT_STOP.
        this.actor.connect('enter-event', (_actor, event) => {
            this._enter(event);
            return Clutter.EVENT_PROPAGATE;
        });
        this.actor.connect('leave-event', () => {
            this._leave();
            return Clutter.EVENT_PROPAGATE;
        });
        this.actor.connect('motion-event', (_actor, event) => {
            this._motion(event);
            return Clutter.EVENT_STOP;
        });
        this.actor.connect('button-press-event', (_actor, event) => {
            this._button(event, true);
            return Clutter.EVENT_STOP;
        });
        this.actor.connect('button-release-event', (_actor, event) => {
            this._button(event, false);
            return Clutter.EVENT_STOP;
        });
        this.actor.connect('scroll-event', (_actor, event) => {
            const steps = wheelSteps(event);
            if (steps)
                this._emit('PointerWheel', '(uii)', [this._id, ...steps]);
            return Clutter.EVENT_STOP;
        });
    }

    _emit(name, signature, values) {
        this._owner.emit(name, new GLib.Variant(signature, values));
    }

    _local(event) {
        const [stageX, stageY] = event.get_coords();
        const [, x, y] = this.actor.transform_stage_point(stageX, stageY);
        return [x, y];
    }

    _over(x, y) {
        return x >= 0 && y >= 0 && x < this.actor.width && y < this.actor.height;
    }

    _enter(event) {
        const [x, y] = this._local(event);
        this._emit(this._inside ? 'PointerMotion' : 'PointerEnter', '(udd)', [this._id, x, y]);
        this._inside = true;
    }

    // Under a grab the pointer has not left: the release decides.
    _leave() {
        if (this._grab || !this._inside)
            return;
        this._inside = false;
        this._emit('PointerLeave', '(u)', [this._id]);
    }

    _motion(event) {
        const [x, y] = this._local(event);
        this._emit(this._inside ? 'PointerMotion' : 'PointerEnter', '(udd)', [this._id, x, y]);
        this._inside = true;
    }

    _button(event, pressed) {
        const button = event.get_button();
        if (button < 1 || button > 3)
            return;
        if (pressed) {
            this._held.add(button);
            if (!this._grab)
                this._grab = shellGlobal.stage.grab(this.actor);
        } else {
            this._held.delete(button);
        }
        this._emit('PointerButton', '(uub)', [this._id, button, pressed]);
        if (!pressed && this._held.size === 0) {
            this._ungrab();
            const [x, y] = this._local(event);
            if (!this._over(x, y))
                this._leave();
        }
    }

    _catchPresses(on) {
        if (on === (this._pressCatch !== 0))
            return;
        if (on) {
            this._pressCatch = shellGlobal.stage.connect('captured-event',
                (_stage, event) => this._caught(event));
        } else {
            shellGlobal.stage.disconnect(this._pressCatch);
            this._pressCatch = 0;
        }
    }

    // A press over the surface, the first button down, that the stage is
    // about to hand to another actor. Another's grab (a menu, a dialog)
    // keeps its presses.
    _caught(event) {
        if (event.type() !== Clutter.EventType.BUTTON_PRESS || this._grab)
            return Clutter.EVENT_PROPAGATE;
        const button = event.get_button();
        if (button < 1 || button > 3 ||
            (event.get_state() & BUTTONS_MASK & ~Clutter.ModifierType[`BUTTON${button}_MASK`]))
            return Clutter.EVENT_PROPAGATE;
        const stage = shellGlobal.stage;
        if (stage.get_grab_actor() || stage.get_event_actor(event) === this.actor)
            return Clutter.EVENT_PROPAGATE;
        const [x, y] = event.get_coords();
        if (stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y) !== this.actor)
            return Clutter.EVENT_PROPAGATE;
        this._enter(event);
        this._button(event, true);
        return Clutter.EVENT_STOP;
    }

    _ungrab() {
        this._held.clear();
        if (this._grab) {
            this._grab.dismiss();
            this._grab = null;
        }
    }

    place(x, y, width, height, reactive) {
        const shown = width > 0 && height > 0;
        const moved = x !== this.actor.x || y !== this.actor.y;
        this.actor.set_position(x, y);
        if (shown)
            this.actor.set_size(width, height);
        this.actor.reactive = shown && reactive;
        if (!this.actor.reactive) {
            this._ungrab();
            this._inside = false;
        }
        // The input region matters on X11, where the pointer over a
        // non-reactive surface must reach the window below.
        if (this.actor.reactive !== this._inputRegion) {
            this._inputRegion = this.actor.reactive;
            Main.layoutManager.untrackChrome(this.actor);
            Main.layoutManager.trackChrome(this.actor, { affectsInputRegion: this._inputRegion });
        }
        this.actor.visible = shown;
        this._catchPresses(this.actor.reactive);
        if (shown)
            keepBelowDialogs(this.actor);
        // Clutter reports no motion when the actor moves under a pointer at
        // rest: Murel is told where the pointer now is on it, after the
        // answer to this call, which moves its origin.
        if (moved && this.actor.reactive && this._inside && !this._motionQueued) {
            this._motionQueued = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
                this._motionQueued = 0;
                const [px, py] = shellGlobal.get_pointer();
                const [, lx, ly] = this.actor.transform_stage_point(px, py);
                if (this._inside)
                    this._emit('PointerMotion', '(udd)', [this._id, lx, ly]);
                return GLib.SOURCE_REMOVE;
            });
        }
    }

    draw(width, height, stride, pixels) {
        this.actor.set_content(imageContent(width, height, stride, pixels));
    }

    destroy() {
        if (this._motionQueued)
            GLib.source_remove(this._motionQueued);
        this._catchPresses(false);
        this._ungrab();
        this.actor.destroy();
    }
}
