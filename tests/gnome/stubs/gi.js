// Stand-ins for the shell's own libraries (Clutter, Cogl, Meta, St), which
// only exist inside gnome-shell: just what the extension calls, recording it,
// as GNOME 43 or 48 (api.js) offers it.
import GLib from 'gi://GLib';
import { VERSION } from './api.js';

export const calls = [];
export { VERSION };

class Emitter {
    constructor() {
        this._handlers = new Map();
        this._next = 1;
    }

    connect(signal, handler) {
        this._handlers.set(this._next, [signal, handler]);
        return this._next++;
    }

    disconnect(id) {
        this._handlers.delete(id);
    }

    emit(signal, ...args) {
        for (const [name, handler] of [...this._handlers.values()]) {
            if (name === signal)
                handler(this, ...args);
        }
    }
}

export class Actor extends Emitter {
    constructor(props = {}) {
        super();
        Object.assign(this, { visible: true, reactive: false, name: '' }, props);
        this.destroyed = false;
    }

    set_position(x, y) {
        this.x = x;
        this.y = y;
    }

    set_size(width, height) {
        this.width = width;
        this.height = height;
    }

    set_content(content) {
        this.content = content;
    }

    set_content_gravity(gravity) {
        this.gravity = gravity;
    }

    add_child(child) {
        this.child = child;
    }

    destroy() {
        this.destroyed = true;
        this.emit('destroy');
    }

    transform_stage_point(x, y) {
        return [true, x - this.x, y - this.y];
    }
}

export const Clutter = {
    EVENT_STOP: true,
    EVENT_PROPAGATE: false,
    ContentGravity: { RESIZE_FILL: 8 },
    ScrollDirection: { UP: 0, DOWN: 1, LEFT: 2, RIGHT: 3, SMOOTH: 4 },
    ScrollSource: { UNKNOWN: 0, WHEEL: 1, FINGER: 2 },
    EventType: { BUTTON_PRESS: 5, BUTTON_RELEASE: 6 },
    PickMode: { NONE: 0, REACTIVE: 1, ALL: 2 },
    ModifierType: { BUTTON1_MASK: 1 << 8, BUTTON2_MASK: 1 << 9, BUTTON3_MASK: 1 << 10 },
    // Mutter 45 and later.
    ...VERSION >= 48 ? { EventFlags: { NONE: 0, FLAG_POINTER_EMULATED: 1 << 5 } } : {},
};

export const Cogl = { PixelFormat: { BGRA_8888_PRE: 0xb4 } };

const coglContext = { cogl: true };

// Up to GNOME 47 St.ImageContent is a Clutter.Image, whose set_bytes takes
// the bytes first; GNOME 48's own takes the Cogl context first. Both refuse
// other arguments, as introspected calls do.
function setBytes(...args) {
    if (VERSION >= 48) {
        if (args.length !== 6 || args[0] !== coglContext)
            throw new TypeError(`set_bytes() takes 6 arguments, the Cogl context first`);
        args.shift();
    } else if (args.length !== 5 || !(args[0] instanceof GLib.Bytes)) {
        throw new TypeError('set_bytes() takes 5 arguments, the bytes first');
    }
    const [bytes, , , , stride] = args;
    this.bytes = bytes.get_size();
    this.stride = stride;
}

export const St = {
    Widget: Actor,
    Icon: Actor,
    ImageContent: {
        new_with_preferred_size(width, height) {
            return { width, height, set_bytes: setBytes };
        },
    },
};

export const tracker = new Emitter();
// The display's cursor tracker up to mutter 47, the backend's in 48.
export const Meta = {
    CursorTracker: VERSION >= 48 ? {} : { get_for_display: () => tracker },
};

// The shell's global object of this version.
export function shellGlobal(pointer) {
    const global = {
        display: {},
        // The actors the stage would name: the grab's, the one it hands an
        // event to, the one a pick finds.
        stage: Object.assign(new Emitter(), {
            grabs: 0,
            grabActor: null,
            eventActor: null,
            pickActor: null,
            grab(actor) {
                const before = this.grabActor;
                this.grabs++;
                this.grabActor = actor;
                return {
                    dismiss: () => {
                        this.grabs--;
                        this.grabActor = before;
                    },
                };
            },
            get_grab_actor() {
                return this.grabActor;
            },
            get_event_actor() {
                return this.eventActor;
            },
            get_actor_at_pos() {
                return this.pickActor;
            },
            // The capture phase: true when a handler stopped the event.
            capture(event) {
                return [...this._handlers.values()].some(([name, handler]) =>
                    name === 'captured-event' && handler(this, event));
            },
        }),
        get_pointer: () => pointer,
        get_current_time: () => 0,
    };
    if (VERSION >= 48) {
        global.backend = { get_cursor_tracker: () => tracker };
        global.stage.context = { get_backend: () => ({ get_cogl_context: () => coglContext }) };
    }
    return global;
}

class Device {
    constructor(name) {
        this._name = name;
    }

    get_device_name() {
        return this._name;
    }
}

const mouse = new Device('a mouse');
const touchpad = new Device('a touchpad');

function scrollEvent(device, source, direction, delta, emulated) {
    return {
        type: () => 22,
        get_scroll_direction: () => direction,
        get_scroll_delta: () => delta,
        get_scroll_source: () => source,
        get_source_device: () => device,
        is_pointer_emulated: () => emulated,
        get_flags: () => emulated ? 1 << 5 : 0,
    };
}

// What mutter sends for one notch of a mouse's wheel (up: away from the
// user): 43 a smooth event and a step, neither emulated; 48 marks the
// smooth one as the copy.
export function wheelNotch(up) {
    const { SMOOTH, UP, DOWN } = Clutter.ScrollDirection;
    const { WHEEL } = Clutter.ScrollSource;
    return [
        scrollEvent(mouse, WHEEL, SMOOTH, [0, up ? -1 : 1], VERSION >= 48),
        scrollEvent(mouse, WHEEL, up ? UP : DOWN, [0, 0], false),
    ];
}

// A touchpad's smooth scrolling of a notch's length: a few smooth events,
// then the step both versions make of them, emulated.
export function touchpadNotch(up) {
    const { SMOOTH, UP, DOWN } = Clutter.ScrollDirection;
    const { FINGER } = Clutter.ScrollSource;
    const part = up ? -0.5 : 0.5;
    return [
        scrollEvent(touchpad, FINGER, SMOOTH, [0, part], false),
        scrollEvent(touchpad, FINGER, SMOOTH, [0, part], false),
        scrollEvent(touchpad, FINGER, up ? UP : DOWN, [0, 0], true),
    ];
}

// A press or release of button at (x, y) on the stage, with the buttons in
// state already held.
export function buttonEvent(pressed, button, x, y, state = 0) {
    return {
        type: () => pressed ? Clutter.EventType.BUTTON_PRESS : Clutter.EventType.BUTTON_RELEASE,
        get_button: () => button,
        get_coords: () => [x, y],
        get_state: () => state,
    };
}

export { Emitter };
