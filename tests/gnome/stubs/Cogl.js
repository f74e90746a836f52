import { Cogl } from './gi.js';
export default Cogl;
