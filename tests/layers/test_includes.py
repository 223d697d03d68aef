"""Every include of the engine points down its stack of layers, and the
setup program's portable part includes nothing of a platform.

The stack is read from engine/CMakeLists.txt (the qx_layer lines), so that
the build and this check cannot disagree. The build already fails on an
upward include; this check names the offending line, and also catches an
include that happens to resolve through a neighbour's folder.
"""
import os
import re
import sys

SOURCE = os.environ.get("QX_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINE = os.path.join(SOURCE, "engine")
SETUP = os.path.join(SOURCE, "setup")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_graph():
    below = {}
    with open(os.path.join(ENGINE, "CMakeLists.txt")) as f:
        for line in f:
            m = re.match(r"\s*qx_layer\(([\w ]+)\)", line)
            if m:
                name, *links = m.group(1).split()
                below[name] = links
    return below


def reachable(below, name):
    seen, todo = set(), [name]
    while todo:
        for b in below[todo.pop()]:
            if b not in seen:
                seen.add(b)
                todo.append(b)
    return seen


def sources(folder):
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(root, name)


def includes(path):
    with open(path, errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def main():
    below = layer_graph()
    if len(below) < 5:
        print("FAIL: no layer stack found in engine/CMakeLists.txt")
        return 1
    faults = []
    present = set(os.listdir(ENGINE))
    for folder in sorted(present):
        if not os.path.isdir(os.path.join(ENGINE, folder)):
            continue
        if folder not in below:
            faults.append("engine/%s is no layer of engine/CMakeLists.txt" % folder)
            continue
        allowed = reachable(below, folder) | {folder}
        for path in sources(os.path.join(ENGINE, folder)):
            for number, target in includes(path):
                top = target.split("/")[0] if "/" in target else None
                if top not in allowed:
                    faults.append("%s:%d: #include \"%s\" (%s may include only %s)" % (
                        os.path.relpath(path, SOURCE), number, target, folder, ", ".join(sorted(allowed))))

    # The flow's library (setup/*) must not know a platform's headers.
    platform_headers = set()
    for platform in ("tty", "fltk", "win32"):
        for path in sources(os.path.join(SETUP, platform)):
            if path.endswith(".h"):
                platform_headers.add(os.path.basename(path))
    for name in sorted(os.listdir(SETUP)):
        path = os.path.join(SETUP, name)
        if not name.endswith((".h", ".cpp")) or not os.path.isfile(path):
            continue
        for number, target in includes(path):
            if target in platform_headers or target.split("/")[0] in ("tty", "fltk", "win32"):
                faults.append("setup/%s:%d: #include \"%s\" (a platform header in the portable part)" % (
                    name, number, target))

    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        return 1
    print("ok: every include points down (%d layers)" % len(below))
    return 0


if __name__ == "__main__":
    sys.exit(main())
