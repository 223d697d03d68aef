"""A virtual X display and a Wine prefix of its own for one test run, and
the xdotool steps a user takes in the setup program's dialogs. Every wait
has a deadline, and closing the session ends every program it started."""

import os
import re
import shutil
import subprocess
import tempfile
import time

# Deadlines against a hung program; nothing here measures speed.
STEP_DEADLINE = 60
CAPTION = "^VEXLOR for Windows 95$"


def missing_tools():
    wanted = ["Xvfb", "xdotool", "import", "wineserver"]
    missing = [tool for tool in wanted if not shutil.which(tool)]
    if not (shutil.which("wine") or shutil.which("wine64")):
        missing.append("wine")
    return missing


class WineSession:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="winsetup-e2e-")
        self.prefix = os.path.join(self.root, "prefix")
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)
        self.wine = shutil.which("wine") or shutil.which("wine64")
        self.procs = []
        self.display = None
        self.xvfb = None
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "WINEARCH", "WINELOADER", "WINESERVER"):
            self.env.pop(name, None)
        self.env.update({
            "HOME": self.home,
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer dialogs, and no menu entries on the
            # host for the links the setup program makes.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        })
        try:
            self._start_display()
            self.env["DISPLAY"] = self.display
            subprocess.run([self.wine, "wineboot", "-i"], env=self.env, timeout=120,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The server and the prefix's services stay up between the
            # programs of the run instead of starting again for each one.
            subprocess.run(["wineserver", "-p"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            # Whatever was started goes with the failure.
            self.close()
            raise

    def _start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        end = time.monotonic() + STEP_DEADLINE
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.endswith(b"\n"):
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    # --- paths -----------------------------------------------------------

    def host_path(self, windows_path):
        """The host file behind a path on drive C:."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))

    def programs_folder(self):
        """The Start menu's Programs folder of the prefix's user."""
        users = os.path.join(self.drive_c, "users")
        for top, dirs, _ in os.walk(users):
            if top.endswith(os.path.join("Start Menu", "Programs")):
                return top
            dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(top, d))]
        return None

    # --- programs --------------------------------------------------------

    def start(self, program, *args, env=None, output=None, preexec_fn=None):
        """Starts a Windows program; its output goes to output (a file)."""
        run_env = dict(self.env, **(env or {}))
        out = open(output, "wb") if output else subprocess.DEVNULL
        proc = subprocess.Popen([self.wine, program, *args], env=run_env, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=preexec_fn)
        if output:
            out.close()
        self.procs.append(proc)
        return proc

    def run(self, program, *args):
        """Runs a console program to its end: (status, output). Wine now and
        then fails to start a program at all (its launcher says
        "ShellExecuteEx failed"): that start is tried again, twice at most."""
        for _ in range(3):
            r = subprocess.run([self.wine, program, *args], env=self.env, capture_output=True,
                               timeout=STEP_DEADLINE)
            if b"ShellExecuteEx failed" not in r.stdout + r.stderr:
                break
        return r.returncode, r.stdout

    def close(self):
        try:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except (subprocess.TimeoutExpired, OSError):
            pass
        for proc in self.procs:
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, 9)
                except OSError:
                    pass
                proc.wait(timeout=STEP_DEADLINE)
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=STEP_DEADLINE)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    # --- the screen ------------------------------------------------------

    def xdo(self, *args):
        # The server now and then drops a new connection (about once in a
        # hundred); such a drop is tried again rather than taken for an answer.
        for _ in range(5):
            r = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                               env=dict(os.environ, DISPLAY=self.display), timeout=STEP_DEADLINE)
            if "open display" not in r.stderr:
                break
            time.sleep(0.05)
        return r.stdout

    def windows(self, name):
        """Visible windows whose title matches name: [(id, (width, height))]."""
        found = []
        for wid in self.xdo("search", "--onlyvisible", "--name", name).split():
            geometry = self.xdo("getwindowgeometry", "--shell", wid)
            w = re.search(r"WIDTH=(\d+)", geometry)
            h = re.search(r"HEIGHT=(\d+)", geometry)
            if w and h:
                found.append((wid, (int(w.group(1)), int(h.group(1)))))
        return found

    def wait_for(self, proc, wanted, other_than=()):
        """Waits until a window matching one of wanted (title patterns) is
        shown, leaving out the ids in other_than; returns (index, id, size),
        or (None, None, None) when the program ended first."""
        end = time.monotonic() + STEP_DEADLINE
        while time.monotonic() < end:
            for i, name in enumerate(wanted):
                for wid, size in self.windows(name):
                    if wid not in other_than:
                        return i, wid, size
            if proc.poll() is not None:
                return None, None, None
            time.sleep(0.1)
        raise RuntimeError("none of %r appeared" % (wanted,))

    def wait_gone(self, wid, name):
        end = time.monotonic() + STEP_DEADLINE
        while time.monotonic() < end:
            if wid not in [w for w, _ in self.windows(name)]:
                return True
            time.sleep(0.05)
        return False

    def shot(self, folder, name):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")],
                       env=dict(os.environ, DISPLAY=self.display), timeout=STEP_DEADLINE,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def press(self, wid, *keys):
        self.xdo("windowfocus", "--sync", wid)
        self.xdo("key", *keys)

    def type_text(self, wid, text):
        self.xdo("windowfocus", "--sync", wid)
        self.xdo("type", "--delay", "10", text)

    def click(self, wid, x, y):
        self.xdo("mousemove", "--window", wid, str(x), str(y))
        self.xdo("click", "1")
