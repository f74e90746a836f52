import { Actor } from './gi.js';

export const Ornament = { NONE: 0, CHECK: 2 };

export class PopupMenuItem extends Actor {
    constructor(label) {
        super();
        this.label = label;
        this.ornament = Ornament.NONE;
        this.sensitive = true;
    }

    setOrnament(ornament) {
        this.ornament = ornament;
    }

    setSensitive(sensitive) {
        this.sensitive = sensitive;
    }
}

export class PopupSeparatorMenuItem extends Actor {}
