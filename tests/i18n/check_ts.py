"""Fails when the English translation file is not complete for today's
sources: lupdate, run over them into a copy of the file, must add no text
(a new or changed Japanese text without its English one) and leave none
behind (a text the sources no longer have), and every entry must have its
English text.

    check_ts.py LUPDATE TS_FILE SOURCE_ROOT FOLDER...
"""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

def main():
    lupdate, ts, root, *folders = sys.argv[1:]
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(ts))
        shutil.copy(ts, copy)
        subprocess.run([lupdate, "-locations", "none", "-I", root, *(os.path.join(root, f) for f in folders),
                        "-ts", copy], check=True, stdout=subprocess.DEVNULL)
        tree = ET.parse(copy)
    problems = []
    count = 0
    for context in tree.iter("context"):
        for message in context.iter("message"):
            count += 1
            where = "%s: %r" % (context.findtext("name"), message.findtext("source"))
            translation = message.find("translation")
            kind = translation.get("type")
            if kind in ("vanished", "obsolete"):
                problems.append("no longer in the sources: " + where)
            elif kind == "unfinished" or not (translation.text or "").strip():
                problems.append("no English text: " + where)
    for line in problems:
        print(line)
    print("%d texts, %d problems" % (count, len(problems)))
    sys.exit(1 if problems or not count else 0)


if __name__ == "__main__":
    main()
