"""Shared pieces of the setup program's end-to-end tests: where the built
programs are, a fresh user environment per run, and the checks of what an
installation leaves behind."""

import os
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.environ.get("QX_BIN", "")
BUILD = os.environ.get("QX_BUILD", "")
INSTALLER = os.path.join(BIN, "vexlor-setup")
SETUP = os.path.join(BIN, "setup")
PRODUCT = os.path.join(BUILD, "setup", "sample", "stage", "product")
SAMPLE_ARCHIVE = os.path.join(BUILD, "setup", "sample", "stage", "sample.tar")

COMPLETE = "The installation of the VEXLOR software is complete!"
NOT_COMPLETE = "The installation of the VEXLOR software did not complete!"
# What the installer notes of what it made, for an uninstall: its own file.
RECORD = ".setup-record"

failures = []


def skip_unless_installer():
    # The installer needs the archive verbs; until they are built there is
    # nothing to run, and that is not a failure of the setup program.
    if not os.path.exists(INSTALLER):
        print("SKIPPED: %s is not built yet" % INSTALLER)
        sys.exit(0)


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def finish():
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")
    sys.exit(0)


class UserHome:
    """A temporary home: its own desktop data folder and registration log."""

    def __init__(self, name):
        self.root = tempfile.mkdtemp(prefix="setup-e2e-%s-" % name)
        self.data = os.path.join(self.root, "data")
        self.log = os.path.join(self.root, "register.log")

    def env(self, display=None):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        env["HOME"] = self.root
        env["XDG_DATA_HOME"] = self.data
        env["VEXLOR_REGISTER_LOG"] = self.log
        # For a sanitizer build: what the system libraries keep is not ours.
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(HERE, "lsan_suppressions.txt")
        return env

    def entry_path(self):
        return os.path.join(self.data, "applications", "Vexlor.desktop")

    def registrations(self):
        if not os.path.exists(self.log):
            return 0
        with open(self.log) as f:
            return sum(1 for line in f if line.strip() == "DllRegisterServer")

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)


def product_files():
    """Relative path -> (bytes, mtime) of every file of the sample product."""
    files = {}
    for top, _, names in os.walk(PRODUCT):
        for name in names:
            full = os.path.join(top, name)
            with open(full, "rb") as f:
                files[os.path.relpath(full, PRODUCT)] = (f.read(), int(os.stat(full).st_mtime))
    return files


def check_installed(case, directory):
    """Every product file is there with its bytes and its time."""
    expected = product_files()
    check(len(expected) >= 8, "%s: sample product has its files" % case)
    for rel, (data, mtime) in sorted(expected.items()):
        full = os.path.join(directory, rel)
        if not check(os.path.isfile(full), "%s: %s installed" % (case, rel)):
            continue
        with open(full, "rb") as f:
            check(f.read() == data, "%s: %s has the product's bytes" % (case, rel))
        check(int(os.stat(full).st_mtime) == mtime,
              "%s: %s has the product's time" % (case, rel))


def check_nothing_installed(case, home, directory):
    check(not os.path.exists(directory) or not os.listdir(directory),
          "%s: nothing installed in %s" % (case, directory))
    check(not os.path.exists(home.entry_path()), "%s: no desktop entry" % case)
    check(home.registrations() == 0, "%s: no registration" % case)


def check_shortcut_and_registration(case, home, directory):
    path = home.entry_path()
    if check(os.path.isfile(path), "%s: desktop entry written" % case):
        with open(path) as f:
            lines = f.read().splitlines()
        absolute = os.path.abspath(directory)
        check("Name=VEXLOR" in lines, "%s: entry Name" % case)
        check("Comment=VEXLOR" in lines, "%s: entry Comment" % case)
        check('Exec="%s"' % os.path.join(absolute, "vrdriv.exe") in lines, "%s: entry Exec" % case)
        check("Path=%s" % absolute in lines, "%s: entry Path" % case)
    check(home.registrations() == 1,
          "%s: DllRegisterServer called once (got %d)" % (case, home.registrations()))


def check_entry_starts_program(case, home):
    """The desktop entry's command, run as a desktop would (in its Path),
    starts the installed program."""
    path = home.entry_path()
    if not os.path.isfile(path):
        return
    with open(path) as f:
        fields = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
    program = shlex.split(fields.get("Exec", ""))
    if not check(program and os.access(program[0], os.X_OK), "%s: the entry's program is executable" % case):
        return
    ran = subprocess.run(program, cwd=fields.get("Path") or None, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=30)
    check(ran.returncode == 0 and b"VEXLOR driver" in ran.stdout,
          "%s: the entry starts the program (%d: %r)" % (case, ran.returncode, ran.stdout))


# A disk that fills up, as the program sees it: no file may grow past
# FILE_LIMIT bytes, and writes past it fail with EFBIG instead of ending the
# process with SIGXFSZ.
FILE_LIMIT = 128 * 1024


def small_file_limit():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))


def full_disk_setup(home, display=None):
    """The bare setup program beside an archive whose one file decodes past
    FILE_LIMIT (the archive itself stays far below it), the target to give
    it and its environment, with TEMP in home: (program, target, env), or
    None (with a failed check) when the archive cannot be made."""
    product = os.path.join(home.root, "product")
    os.makedirs(product)
    with open(os.path.join(product, "big.dat"), "wb") as f:
        f.write(b"\0" * (8 * FILE_LIMIT))
    archive = os.path.join(home.root, "big.rz")
    made = subprocess.run([os.path.join(BIN, "qxeng"), "a", archive, "big.dat"], cwd=product,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if not check(made.returncode == 0, "archive for a full disk made (%s)" % made.stderr):
        return None
    program = plain_setup_beside(archive, os.path.join(home.root, "cd"))
    env = home.env(display)
    env["TMPDIR"] = env["TEMP"] = env["TMP"] = home.root
    return program, os.path.join(home.root, "inst"), env


def check_nothing_left_of_the_full_disk(case, home, target):
    # The member that did not fit leaves nothing behind: no cut file, no
    # file of the engine's own; and a failed installation gets neither
    # desktop entry nor registration.
    left = sorted(n for n in os.listdir(target) if n != RECORD) if os.path.isdir(target) else []
    check(left == [], "%s: files left in the target: %s" % (case, left))
    check(not os.path.exists(home.entry_path()), "%s: no desktop entry" % case)
    check(home.registrations() == 0, "%s: no registration" % case)


def plain_setup_beside(archive, folder):
    """The bare setup program with vexlor.tar beside it, in folder."""
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "setup")
    shutil.copy(SETUP, program)
    os.chmod(program, os.stat(program).st_mode | stat.S_IXUSR)
    shutil.copy(archive, os.path.join(folder, "vexlor.tar"))
    return program
