import { Meta } from './gi.js';
export default Meta;
