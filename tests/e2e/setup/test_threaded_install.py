"""The setup program decodes its payload on the machine's cores and still
installs, logs and records as one thread would: the log names the members
in the archive's order, two damaged members fail alone, the record lists
every file it made, in order, with the size and time it has (and not the
user's file it kept), and the uninstall then takes away exactly those."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import rirazo  # noqa: E402
import setup_e2e as e2e  # noqa: E402

DEADLINE = 60
QXENG = os.path.join(e2e.BIN, "qxeng")
RECORD = ".setup-record"


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=DEADLINE,
                          stdin=subprocess.DEVNULL, **kw)


def make_product(product):
    names = []
    with open("/usr/include/stdio.h", "rb") as f:
        text = f.read()
    for i in range(120):
        name = "d%d/s%d/f%03d.txt" % (i % 4, i % 3, i)
        p = os.path.join(product, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write((text * (1 + i % 5))[: 200 + 397 * i])
        os.utime(p, (1_000_000_001 + 86_399 * i,) * 2)
        names.append(name)
    return names


def main():
    e2e.skip_unless_installer()
    case = "threaded install"
    home = e2e.UserHome("threads")
    product = os.path.join(home.root, "product")
    names = make_product(product)
    archive = os.path.join(home.root, "p.rz")
    r = run([QXENG, "a", "-q", archive, "d0", "d1", "d2", "d3"], cwd=product)
    e2e.check(r.returncode == 0, "%s: qxeng a (%s)" % (case, r.stderr))
    with open(archive, "rb") as f:
        data = bytearray(f.read())
    files = [e for e in rirazo.parse(bytes(data)) if e.kind == 13]
    order = [e.name for e in files]
    # A stored byte flipped in two members: their check values fail them.
    damaged = [files[30], files[77]]
    for e in damaged:
        data[e.end - 20 - len(e.data) // 2] ^= 0x08
    with open(archive, "wb") as f:
        f.write(data)
    installer = os.path.join(home.root, "many-setup")
    r = run([QXENG, "sfx", e2e.SETUP, archive, installer])
    e2e.check(r.returncode == 0, "%s: qxeng sfx (%s)" % (case, r.stderr))

    target = os.path.join(home.root, "target")
    users = order[50]  # a file of the user's where the product puts one
    os.makedirs(os.path.dirname(os.path.join(target, users)))
    with open(os.path.join(target, users), "w") as f:
        f.write("mine\n")

    r = run([installer, "--target", target, "--yes"], env=home.env())
    e2e.check(r.returncode != 0, "%s: damaged members: not complete (%d)" % (case, r.returncode))
    log = r.stdout + r.stderr
    e2e.check(log.count("check value does not match") == 2, "%s: both damaged members named" % case)
    shown = re.findall(r" x %s(\S+) Writing" % re.escape(target + os.sep), r.stdout)
    # The user's file is newer than the product's: it is kept, with no line.
    e2e.check(shown == [n for n in order if n != users],
              "%s: the log names the members in the archive's order:\n%s" % (case, log[:3000]))

    recorded = []
    with open(os.path.join(target, RECORD)) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "file":
                recorded.append((fields[3], int(fields[1]), int(fields[2])))
    want = []
    for name in order:
        if name in (damaged[0].name, damaged[1].name, users):
            continue
        st = os.stat(os.path.join(target, name))
        want.append((name, st.st_size, int(st.st_mtime)))
    e2e.check(recorded == want, "%s: the record lists the files made, in order (%d of %d)"
              % (case, len(recorded), len(want)))
    with open(os.path.join(target, users)) as f:
        e2e.check(f.read() == "mine\n", "%s: the user's newer file is kept" % case)
    for e in damaged:
        e2e.check(not os.path.exists(os.path.join(target, e.name)), "%s: %s not made" % (case, e.name))

    # On one thread the installation logs and records the same.
    alone = os.path.join(home.root, "alone")
    os.makedirs(os.path.dirname(os.path.join(alone, users)))
    with open(os.path.join(alone, users), "w") as f:
        f.write("mine\n")
    r1 = run([installer, "--target", alone, "--yes", "--threads", "1"], env=home.env())
    e2e.check(r1.returncode == r.returncode, "%s: one thread: the same status (%d)" % (case, r1.returncode))
    e2e.check(r1.stdout.replace(alone, target) == r.stdout, "%s: one thread: the same log" % case)
    with open(os.path.join(target, RECORD)) as f, open(os.path.join(alone, RECORD)) as g:
        e2e.check(f.read() == g.read(), "%s: one thread: the same record" % case)

    r = run([installer, "--uninstall", target, "--yes"], env=home.env())
    e2e.check(r.returncode == 0, "%s: uninstall (%d: %s)" % (case, r.returncode, r.stdout + r.stderr))
    left = sorted(os.path.relpath(os.path.join(t, n), target) for t, _, ns in os.walk(target) for n in ns)
    e2e.check(left == [users], "%s: only the user's file is left (%s)" % (case, left[:10]))
    e2e.check(len(names) == len(order), "%s: every file archived" % case)
    home.cleanup()
    e2e.finish()


if __name__ == "__main__":
    main()
