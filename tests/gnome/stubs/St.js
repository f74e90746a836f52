import { St } from './gi.js';
export default St;
