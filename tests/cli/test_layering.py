#!/usr/bin/env python3
"""The folders of src/ stand in layers, and includes only run down them: platform at the bottom,
shell on it, the tools on the shell, app (main and the tool table) on top. The headers of
processes, pseudo-terminals, signals, libvterm and ncurses belong to src/platform/ alone.

Usage: test_layering.py SRC_DIR. Checks itself on a small planted tree first, so that a check
that has stopped seeing anything cannot pass.
"""
import os
import re
import sys
import tempfile

RANKS = {
    "platform": 0,
    "shell": 1,
    "tools": 2,
    "editor": 2,
    "prompt": 2,
    "winlogo": 2,
    "reference": 2,
    "interpreter": 2,
    "app": 3,
}
PLATFORM_ONLY = {
    "pty.h", "termios.h", "sys/termios.h", "sys/wait.h", "signal.h", "sys/signal.h", "csignal",
    "vterm.h", "vterm_keycodes.h", "curses.h", "ncurses.h", "ncursesw/curses.h", "term.h",
}
SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems(src):
    found = []
    for entry in sorted(os.listdir(src)):
        path = os.path.join(src, entry)
        if not os.path.isdir(path):
            found.append(f"{entry}: a file directly in src/ belongs to no layer")
        elif entry not in RANKS:
            found.append(f"{entry}/: a folder with no place in the layers (add it to RANKS)")
    for folder in sorted(RANKS):
        top = os.path.join(src, folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    found += file_problems(src, os.path.join(dirpath, name), folder)
    return found


def file_problems(src, path, folder):
    found = []
    where = os.path.relpath(path, src)
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, target = m.groups()
            head = target.split("/", 1)[0]
            if quote == "<" and target in PLATFORM_ONLY:
                if folder != "platform":
                    found.append(f"{where}:{number}: <{target}> belongs to src/platform/")
                continue
            if quote == "<" and head not in RANKS:
                continue  # a system or library header
            if "/" not in target or head not in RANKS:
                found.append(f"{where}:{number}: \"{target}\" names no folder of src/")
            elif RANKS[head] > RANKS[folder]:
                found.append(f"{where}:{number}: {folder}/ includes {target}, a higher folder")
    return found


def self_check():
    """The check finds each kind of fault in a planted tree and nothing in a clean one."""
    planted = {
        "platform/up.cpp": '#include "shell/session.h"\n',
        "shell/up.cpp": '#include "interpreter/host_program.h"\n',
        "tools/up.h": '  #  include "app/registry.h"\n',
        "prompt/pty.cpp": "#include <pty.h>\n",
        "interpreter/sig.cpp": "#include <csignal>\n",
        "editor/vt.h": "#include <vterm.h>\n",
        "reference/bare.cpp": '#include "bare.h"\n',
        "winlogo/rel.cpp": '#include "../shell/screen.h"\n',
        "stray.cpp": "int x;\n",
        "newfolder/a.cpp": "int y;\n",
    }
    clean = {
        "platform/ok.cpp": '#include <pty.h>\n#include <signal.h>\n#include "platform/console.h"\n',
        "shell/ok.cpp": '#include "platform/dos.h"\n#include <string>\n',
        "editor/ok.cpp": '#include "reference/ascii_map.h"\n#include "shell/screen.h"\n',
        "app/ok.cpp": '#include "tools/split/split.h"\n#include <unistd.h>\n',
        "interpreter/ok.cpp": '// #include <signal.h>: a commented-out include does not count\n',
    }
    for files, want in ((planted, len(planted)), (clean, 0)):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            got = problems(root)
            if len(got) != want:
                print(f"self-check: {len(got)} problems found where {want} were planted:")
                print("\n".join("  " + p for p in got))
                return False
    return True


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print(__doc__)
        return 2
    if not self_check():
        return 1
    found = problems(sys.argv[1])
    for p in found:
        print(p)
    print(f"layering: {len(found)} problems")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
