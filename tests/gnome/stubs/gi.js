// Stand-ins for the shell's own libraries (Clutter, Cogl, Meta, St), which
// only exist inside gnome-shell: just what the extension calls, recording it.
export const calls = [];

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
    EventType: { BUTTON_PRESS: 5 },
};

export const Cogl = { PixelFormat: { BGRA_8888_PRE: 0xb4 } };

export const St = {
    Widget: Actor,
    Icon: Actor,
    ImageContent: {
        new_with_preferred_size(width, height) {
            return {
                width, height,
                set_bytes(bytes, format, w, h, stride) {
                    this.bytes = bytes.get_size();
                    this.stride = stride;
                },
            };
        },
    },
};

export const tracker = new Emitter();
export const Meta = { CursorTracker: { get_for_display: () => tracker } };
export { Emitter };
