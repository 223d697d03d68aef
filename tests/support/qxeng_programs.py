"""The qxeng programs a command-line test runs: the native one, and the
Windows one under Wine when Wine and the Windows cross build are there.

Wine gets a prefix of its own in the build tree, made once and shared by the
tests of a run (a lock keeps two from making it at once); its server stays
up between the programs of one test and is shut down at exit. Paths handed to
the Windows program are relative to the working directory, which Wine maps
to a drive of its own."""

import fcntl
import os
import shutil
import subprocess
import tempfile

BIN = os.environ.get("QX_BIN", "")
BUILD = os.environ.get("QX_BUILD", os.path.dirname(BIN))
SOURCE = os.environ.get("QX_SOURCE", "")
WIN_BUILD = os.environ.get("QX_WIN_BUILD") or os.path.join(SOURCE, "build-win")
WINE_DEADLINE = 180


class Program:
    def __init__(self, name, argv, env=None):
        self.name = name
        self.argv = argv
        self.env = env
        self.windows = env is not None

    def run(self, args, cwd, input=b"", env=None, timeout=120):
        full = dict(os.environ)
        if self.env:
            full.update(self.env)
        if env:
            full.update(env)
        if not self.windows:
            return subprocess.run(self.argv + list(args), cwd=cwd, input=input, env=full,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        # Wine's helper processes (the server, its services) inherit the
        # output and keep it open for seconds after the program ends: read
        # through pipes, every run would wait for them. Files are read once
        # the program itself has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            r = subprocess.run(self.argv + list(args), cwd=cwd, input=input, env=full,
                               stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            # The Windows runtime writes text with CR LF line ends.
            r.stdout = out.read().replace(b"\r\n", b"\n")
            r.stderr = err.read().replace(b"\r\n", b"\n")
        return r


def native():
    return Program("native", [os.path.join(BIN, "qxeng")])


def _wine_env(prefix):
    return {
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        "DISPLAY": "",
    }


_wine_program = None


def wine():
    """The Windows program under Wine, or None (with the reason) when it
    cannot run here."""
    global _wine_program
    if _wine_program is not None:
        return _wine_program, ""
    exe = os.path.join(WIN_BUILD, "bin", "qxeng.exe")
    wine_cmd = shutil.which("wine") or shutil.which("wine64")
    if not wine_cmd:
        return None, "no Wine"
    if not os.path.isfile(exe):
        return None, "no Windows build (%s)" % exe
    if os.environ.get("QX_NO_WINE"):
        return None, "QX_NO_WINE is set"
    prefix = os.path.join(BUILD or "/tmp", "wine-cli-prefix")
    env = _wine_env(prefix)
    full = dict(os.environ, **env)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isfile(os.path.join(prefix, "system.reg")):
            subprocess.run([wine_cmd, "wineboot", "-i"], env=full, timeout=WINE_DEADLINE,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wineserver = shutil.which("wineserver")
    if wineserver:
        # The server stays up between the programs of a test and ends a
        # little after the last one.
        subprocess.run([wineserver, "-p10"], env=full, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _wine_program = Program("wine", [wine_cmd, exe], env)
    return _wine_program, ""


def programs():
    """The native program, and the Windows one when it can run (else a
    note why it is skipped, printed once)."""
    found = [native()]
    w, why = wine()
    if w:
        found.append(w)
    else:
        print("SKIP under Wine: %s" % why)
    return found


def checked_run(program, label, args, cwd, failures, want=0):
    """Runs the program; a status that is not success when want is 0, or
    success when it is not, goes into failures with the program's output.
    Returns the completed run."""
    r = program.run(args, cwd)
    if (r.returncode == 0) != (want == 0):
        failures.append("%s: exit status %d:\n%s%s" % (label, r.returncode, r.stdout.decode(errors="replace"),
                                                      r.stderr.decode(errors="replace")))
    return r


def report(failures):
    """Prints each failure, or "ok" when there is none; returns the test's
    exit status."""
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("ok")
    return 1 if failures else 0
