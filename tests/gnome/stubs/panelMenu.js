import { Actor, Emitter } from './gi.js';

export class Button extends Actor {
    constructor() {
        super();
        this.menu = new Emitter();
        this.menu.actor = new Actor();
        this.menu.removeAll = () => (this.menu.items = []);
        this.menu.addMenuItem = item => this.menu.items.push(item);
        this.menu.items = [];
    }
}
