"""The setup program in real windows on a virtual X display, driven with
xdotool as a user would: typing the path, pressing buttons, answering the
engine's message boxes. A screenshot of each dialog is kept in the build
tree (e2e_setup/screens)."""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import setup_e2e as e2e  # noqa: E402

# Deadlines against a hung program; nothing here measures speed.
DEADLINE = 60
CAPTION = "^VEXLOR for Windows 95$"
# Window sizes in pixels from the dialogs' sizes in dialog units.
WELCOME_SIZE = (309, 224)
DONE_SIZE = (317, 156)
SCREENS = os.path.join(e2e.BUILD, "e2e_setup", "screens")


class Display:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=DEADLINE)


def xdo(display, *args, check=False):
    # The server now and then drops a new connection (about once in a
    # hundred); such a drop is tried again rather than taken for an answer.
    for _ in range(5):
        r = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                           env=dict(os.environ, DISPLAY=display.name), timeout=DEADLINE)
        if "open display" not in r.stderr:
            break
        time.sleep(0.05)
    if check and r.returncode != 0:
        raise RuntimeError("xdotool %s: %s" % (" ".join(args), r.stderr))
    return r.stdout


def windows(display, name):
    """Visible windows whose title matches name, with their sizes."""
    found = []
    for wid in xdo(display, "search", "--onlyvisible", "--name", name).split():
        geometry = xdo(display, "getwindowgeometry", "--shell", wid)
        w = re.search(r"WIDTH=(\d+)", geometry)
        h = re.search(r"HEIGHT=(\d+)", geometry)
        if w and h:
            found.append((wid, (int(w.group(1)), int(h.group(1)))))
    return found


def wait_for(display, proc, wanted):
    """Waits until one of wanted (title pattern, size or None) is shown;
    returns (index, window id), or (None, None) when the program ended."""
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        for i, (name, size) in enumerate(wanted):
            for wid, got in windows(display, name):
                # A dialog may grow taller than its size to hold a long text.
                if size is None or (got[0] == size[0] and size[1] <= got[1] <= size[1] * 2):
                    return i, wid
        if proc.poll() is not None:
            return None, None
        time.sleep(0.1)
    raise RuntimeError("none of %r appeared" % (wanted,))


def shot(display, name):
    os.makedirs(SCREENS, exist_ok=True)
    subprocess.run(["import", "-window", "root", os.path.join(SCREENS, name + ".png")],
                   env=dict(os.environ, DISPLAY=display.name), timeout=DEADLINE,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def press(display, wid, *keys):
    xdo(display, "windowfocus", "--sync", wid)
    xdo(display, "key", *keys)


def type_text(display, wid, text):
    xdo(display, "windowfocus", "--sync", wid)
    xdo(display, "type", "--delay", "5", text)


def start(display, home, program=e2e.INSTALLER, env=None, preexec_fn=None):
    # The program's own output goes to a file, shown when a check fails.
    home.output = os.path.join(home.root, "setup-output.txt")
    return subprocess.Popen([program], env=env or home.env(display.name), stdin=subprocess.DEVNULL,
                            stdout=open(home.output, "wb"), stderr=subprocess.STDOUT, preexec_fn=preexec_fn)


def check_status(case, home, status, wanted):
    if not e2e.check(status == wanted, "%s: exit status %d (got %s)" % (case, wanted, status)):
        with open(home.output, errors="replace") as f:
            print(f.read()[-4000:])


def wait_for_welcome(display, proc, home):
    _, wid = wait_for(display, proc, [(CAPTION, WELCOME_SIZE)])
    if wid is None:
        with open(home.output, errors="replace") as f:
            raise RuntimeError("the program ended (status %s) before its first dialog:\n%s"
                               % (proc.returncode, f.read()[-4000:]))
    return wid


def welcome_and_continue(display, proc, home, target, screenshot=None):
    wid = wait_for_welcome(display, proc, home)
    if screenshot:
        shot(display, screenshot)
    type_text(display, wid, target)
    if screenshot:
        shot(display, screenshot + "-path")
    press(display, wid, "Return")


def answer_boxes_until_done(display, proc, answer_key, screenshot=None):
    """Answers every message box with answer_key (Return for OK boxes) until
    the completion dialog; returns the number of boxes and the done window."""
    boxes = 0
    while True:
        i, wid = wait_for(display, proc, [("^QXENG$", None), ("^QXENG ERROR$", None),
                                          (CAPTION, DONE_SIZE)])
        if i is None or i == 2:
            return boxes, wid
        if screenshot and boxes == 0:
            shot(display, screenshot)
        if screenshot and boxes == 6:
            # Past half of the payload: the bar under the log is part filled.
            shot(display, screenshot + "-bar")
        boxes += 1
        press(display, wid, answer_key if i == 0 else "Return")
        # The box is gone before the next one is looked for.
        end = time.monotonic() + DEADLINE
        while wid in [w for w, _ in windows(display, "^QXENG")] and time.monotonic() < end:
            time.sleep(0.05)


def finish_done(display, proc, wid, screenshot):
    shot(display, screenshot)
    press(display, wid, "Return")
    return proc.wait(timeout=DEADLINE)


def fresh_install(display):
    case = "window: fresh install"
    home = e2e.UserHome("win-fresh")
    target = os.path.join(home.root, "not", "yet", "there")
    proc = start(display, home)
    wid = wait_for_welcome(display, proc, home)
    shot(display, "welcome")
    # Continue with the path still empty: the dialog stays.
    press(display, wid, "Return")
    xdo(display, "sync")
    e2e.check(proc.poll() is None and windows(display, CAPTION),
              "%s: empty path + Continue keeps the dialog" % case)
    type_text(display, wid, target)
    shot(display, "welcome-path")
    press(display, wid, "Return")
    boxes, done = answer_boxes_until_done(display, proc, "y")
    e2e.check(boxes == 0, "%s: no boxes (%d)" % (case, boxes))
    e2e.check(done is not None, "%s: completion dialog shown" % case)
    status = finish_done(display, proc, done, "done") if done else proc.wait(timeout=DEADLINE)
    check_status(case, home, status, 0)
    e2e.check_installed(case, target)
    e2e.check_shortcut_and_registration(case, home, target)
    return home, target


def install_again(display, home, target):
    case = "window: install again"
    os.remove(home.log)
    changed = os.path.join(target, "docs", "manual.txt")
    with open(changed, "w") as f:
        f.write("my own notes\n")
    proc = start(display, home)
    welcome_and_continue(display, proc, home, target)
    # "n" to every question: nothing is skipped, the changed file is replaced.
    boxes, done = answer_boxes_until_done(display, proc, "n", screenshot="progress-question")
    e2e.check(boxes >= 9, "%s: a Yes/No box per existing file (%d)" % (case, boxes))
    e2e.check(done is not None, "%s: completion dialog shown" % case)
    status = finish_done(display, proc, done, "done-again") if done else proc.wait(timeout=DEADLINE)
    check_status(case, home, status, 0)
    e2e.check_installed(case, target)
    e2e.check(home.registrations() == 1, "%s: registered once" % case)


def install_again_yes_to_all(display, home, target):
    case = "window: yes to all"
    changed = os.path.join(target, "docs", "manual.txt")
    with open(changed, "w") as f:
        f.write("my own notes\n")
    proc = start(display, home)
    welcome_and_continue(display, proc, home, target)
    # "Yes to all" (skip) at each kind of question: one box a kind, not one a file.
    boxes, done = answer_boxes_until_done(display, proc, "a", screenshot="progress-yes-all")
    e2e.check(1 <= boxes <= 3, "%s: one box for each kind of question (%d)" % (case, boxes))
    status = finish_done(display, proc, done, "done-yes-all") if done else proc.wait(timeout=DEADLINE)
    check_status(case, home, status, 0)
    with open(changed) as f:
        e2e.check(f.read() == "my own notes\n", "%s: the skipped file is kept" % case)


def exit_button(display):
    case = "window: exit"
    home = e2e.UserHome("win-exit")
    target = os.path.join(home.root, "never")
    proc = start(display, home)
    wid = wait_for_welcome(display, proc, home)
    type_text(display, wid, target)
    # A click in the middle of E&xit (106,109 50x14 in dialog units).
    xdo(display, "mousemove", "--window", wid, "196", "188", "click", "1")
    status = proc.wait(timeout=DEADLINE)
    check_status(case, home, status, 0)
    e2e.check_nothing_installed(case, home, target)
    home.cleanup()


def uncreatable_directory(display):
    case = "window: uncreatable directory"
    home = e2e.UserHome("win-uncreatable")
    blocker = os.path.join(home.root, "a-file")
    with open(blocker, "w") as f:
        f.write("in the way\n")
    target = os.path.join(blocker, "vexlor")
    proc = start(display, home)
    welcome_and_continue(display, proc, home, target)
    boxes, done = answer_boxes_until_done(display, proc, "y", screenshot="error-question")
    e2e.check(boxes >= 1, "%s: the engine's report shown" % case)
    e2e.check(done is not None, "%s: completion dialog shown" % case)
    status = finish_done(display, proc, done, "not-complete") if done else proc.wait(timeout=DEADLINE)
    check_status(case, home, status, 1)
    e2e.check_nothing_installed(case, home, target)
    home.cleanup()


def disk_full(display):
    case = "window: disk full"
    home = e2e.UserHome("win-full")
    made = e2e.full_disk_setup(home, display.name)
    if not made:
        return
    program, target, env = made
    proc = start(display, home, program, env=env, preexec_fn=e2e.small_file_limit)
    welcome_and_continue(display, proc, home, target)
    boxes, done = answer_boxes_until_done(display, proc, "y", screenshot="disk-full")
    e2e.check(boxes >= 1, "%s: the write error shown in a box (%d boxes)" % (case, boxes))
    e2e.check(done is not None, "%s: completion dialog shown" % case)
    status = finish_done(display, proc, done, "disk-full-done") if done else proc.wait(timeout=DEADLINE)
    check_status(case, home, status, 1)
    e2e.check_nothing_left_of_the_full_disk(case, home, target)
    home.cleanup()


def main():
    e2e.skip_unless_installer()
    missing = [p for p in ("Xvfb", "xdotool", "import") if not shutil.which(p)]
    if missing:
        print("SKIPPED: %s not installed (xvfb, xdotool, imagemagick)" % ", ".join(missing))
        sys.exit(0)
    display = Display()
    try:
        home, target = fresh_install(display)
        install_again(display, home, target)
        install_again_yes_to_all(display, home, target)
        home.cleanup()
        exit_button(display)
        uncreatable_directory(display)
        disk_full(display)
    finally:
        display.close()
    print("screenshots in " + SCREENS)
    e2e.finish()


if __name__ == "__main__":
    main()
