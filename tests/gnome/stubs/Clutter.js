import { Clutter } from './gi.js';
export default Clutter;
