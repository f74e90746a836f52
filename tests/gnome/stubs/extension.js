// A stand-in for the shell's extensions/extension.js of GNOME 45 and later.
export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
        this.dir = metadata.dir;
    }
}
