"""The setup program in a terminal (no display), driven through a pty as a
user would answer its prompts."""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import setup_e2e as e2e  # noqa: E402
import rirazo  # noqa: E402

# A deadline against a hung program; nothing here measures speed.
DEADLINE = 60


class Terminal:
    def __init__(self, program, env, preexec_fn=None, args=()):
        self.master, slave = pty.openpty()
        self.proc = subprocess.Popen([program, *args], stdin=slave, stdout=slave, stderr=slave,
                                     env=env, close_fds=True, preexec_fn=preexec_fn)
        os.close(slave)
        self.text = ""
        self.seen = 0

    def _read(self, wait):
        ready, _, _ = select.select([self.master], [], [], wait)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return None
        if not data:
            return None
        self.text += data.decode("utf-8", "replace").replace("\r\n", "\n")
        return True

    def expect(self, *patterns):
        """Waits for the first of patterns after what was seen; its index."""
        end = time.monotonic() + DEADLINE
        while True:
            best = None
            for i, p in enumerate(patterns):
                m = re.compile(p).search(self.text, self.seen)
                if m and (best is None or m.start() < best[1].start()):
                    best = (i, m)
            if best:
                self.seen = best[1].end()
                return best[0]
            if time.monotonic() > end or self._read(1.0) is None:
                raise RuntimeError("expected %r, got:\n%s" % (patterns, self.text[self.seen:]))

    def send(self, line):
        os.write(self.master, (line + "\n").encode())

    def wait(self):
        end = time.monotonic() + DEADLINE
        while self._read(0.2) is not None and time.monotonic() < end:
            pass
        try:
            status = self.proc.wait(timeout=DEADLINE)
        finally:
            os.close(self.master)
        return status


PATH = r"Path: "
WELCOME_BUTTONS = r"\[C\]ontinue  E\[x\]it \? "
# Questions that take answers for all offer them too.
YES_NO = r"\[Y\]es  (Yes to \[a\]ll  )?\[N\]o(  No to a\[l\]l)? \? "
OK = r"\[O\]K \? "
DONE = r"(did not complete!|is complete!)"


def answer_until_done(term, decide=lambda question: "y"):
    """Answers every box until the completion text (Yes/No boxes as decide
    says); returns the boxes' "caption: text" lines."""
    questions = []
    while True:
        start = term.seen
        i = term.expect(YES_NO, OK, DONE)
        if i == 2:
            return questions
        lines = [l for l in term.text[start:term.seen].split("\n") if l.startswith("QXENG")]
        question = lines[-1] if lines else ""
        questions.append(question)
        term.send(decide(question) if i == 0 else "")


def fresh_install():
    case = "fresh install"
    home = e2e.UserHome("tty-fresh")
    target = os.path.join(home.root, "new", "nested", "vexlor")
    term = Terminal(e2e.INSTALLER, home.env())
    term.expect(r"Welcome to the Vexlor setup program\. This program will install the VEXLOR "
                r"software on your computer\.")
    term.expect(r"Please select the directory to install VEXLOR for Windows 95:")
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("")  # Enter: the default button, Continue
    term.expect(re.escape("Extracting from %s to %s ..." % (e2e.INSTALLER, target)))
    questions = answer_until_done(term)
    e2e.check(term.wait() == 0, "%s: exit status 0" % case)
    e2e.check(not questions, "%s: no questions on a fresh install (%s)" % (case, questions))
    e2e.check(e2e.COMPLETE in term.text, "%s: completion text" % case)
    e2e.check('We recommend that you put "%s" in your path. Also please read VEXLOR.WRI and '
              'REGISTER.WRI.' % target in term.text, "%s: directory inside the quotes" % case)
    e2e.check_installed(case, target)
    e2e.check_shortcut_and_registration(case, home, target)
    e2e.check_entry_starts_program(case, home)
    return home, target


def damaged_payload():
    """One flipped byte in a member's data: that member fails its check, the
    installation is reported as not complete, no shortcut, no registration."""
    case = "damaged payload"
    home = e2e.UserHome("tty-damaged")
    with open(e2e.INSTALLER, "rb") as f:
        blob = bytearray(f.read())
    # The program may hold the signature's text itself: the archive starts at
    # the first one from which whole members run to the end.
    entries, start = None, bytes(blob).find(rirazo.SIGNATURE)
    while start > 0 and entries is None:
        try:
            entries = rirazo.parse(bytes(blob), start)
        except ValueError:
            start = bytes(blob).find(rirazo.SIGNATURE, start + 1)
    if not e2e.check(entries, "%s: the installer holds an archive" % case):
        return
    largest = max(entries, key=lambda e: len(e.data))
    blob[largest.end - 10 - len(largest.data) // 2] ^= 0x10
    program = os.path.join(home.root, "damaged-setup")
    with open(program, "wb") as f:
        f.write(blob)
    os.chmod(program, 0o755)
    target = os.path.join(home.root, "inst")
    term = Terminal(program, home.env())
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("")
    answer_until_done(term)
    status = term.wait()
    e2e.check(status not in (0, None), "%s: non-zero exit status (%s)" % (case, status))
    e2e.check(largest.name.replace("\\", "/") in term.text, "%s: the damaged member named" % case)
    e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
    e2e.check(e2e.COMPLETE not in term.text, "%s: never reported complete" % case)
    e2e.check(not os.path.exists(home.entry_path()), "%s: no desktop entry" % case)
    e2e.check(home.registrations() == 0, "%s: no registration" % case)
    home.cleanup()


def install_again(home, target):
    case = "install again"
    # One file changed by the user, one removed.
    changed = os.path.join(target, "docs", "manual.txt")
    with open(changed, "w") as f:
        f.write("my own notes\n")
    os.remove(os.path.join(target, "README.TXT"))
    os.remove(home.log)
    term = Terminal(e2e.INSTALLER, home.env())
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("c")
    # Files as installed are skipped; the changed one is replaced.
    questions = answer_until_done(term, lambda q: "n" if "is newer, skip ?" in q else "y")
    status = term.wait()
    e2e.check(len(questions) >= 2, "%s: per-file questions asked (%d)" % (case, len(questions)))
    e2e.check(all(q.startswith("QXENG: ") for q in questions),
              "%s: questions under the engine's caption" % case)
    e2e.check(any("manual.txt is newer, skip ?" in q for q in questions),
              "%s: asked about the changed file" % case)
    e2e.check(any("VEXLOR.WRI equivalent, skip ?" in q for q in questions),
              "%s: asked about an unchanged file" % case)
    e2e.check(not any("README.TXT" in q for q in questions), "%s: no question for a missing file" % case)
    e2e.check(e2e.COMPLETE in term.text, "%s: completion text" % case)
    e2e.check(status == 0, "%s: exit status 0" % case)
    e2e.check_installed(case, target)
    e2e.check_shortcut_and_registration(case, home, target)


def empty_path_then_exit():
    case = "empty path then exit"
    home = e2e.UserHome("tty-exit")
    # A display that cannot be opened leaves the terminal form in charge.
    term = Terminal(e2e.INSTALLER, home.env(display=":987"))
    term.expect(PATH)
    term.send("")
    term.expect(WELCOME_BUTTONS)
    term.send("c")  # Continue with an empty path does nothing...
    term.expect(PATH)  # ...the path is asked again
    term.send(os.path.join(home.root, "never"))
    term.expect(WELCOME_BUTTONS)
    term.send("x")
    e2e.check(term.wait() == 0, "%s: exit status 0" % case)
    e2e.check("Extracting" not in term.text, "%s: no extraction" % case)
    e2e.check(e2e.COMPLETE not in term.text and e2e.NOT_COMPLETE not in term.text,
              "%s: no completion text" % case)
    e2e.check_nothing_installed(case, home, os.path.join(home.root, "never"))
    home.cleanup()


def uncreatable_directory():
    case = "uncreatable directory"
    home = e2e.UserHome("tty-uncreatable")
    blocker = os.path.join(home.root, "a-file")
    with open(blocker, "w") as f:
        f.write("in the way\n")
    target = os.path.join(blocker, "vexlor")
    term = Terminal(e2e.INSTALLER, home.env())
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("")
    questions = answer_until_done(term)
    e2e.check(term.wait() == 1, "%s: failure exit status" % case)
    e2e.check(questions, "%s: the engine reports the trouble" % case)
    e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
    e2e.check(e2e.COMPLETE not in term.text, "%s: never reported complete" % case)
    e2e.check_nothing_installed(case, home, target)
    home.cleanup()


def archive_beside_program():
    case = "vexlor.tar beside the program"
    home = e2e.UserHome("tty-beside")
    program = e2e.plain_setup_beside(e2e.SAMPLE_ARCHIVE, os.path.join(home.root, "cd"))
    target = os.path.join(home.root, "inst")
    term = Terminal(program, home.env())
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("continue")
    term.expect(re.escape("Extracting from %s to %s ..." %
                          (os.path.join(home.root, "cd", "vexlor.tar"), target)))
    answer_until_done(term)
    e2e.check(term.wait() == 0, "%s: exit status 0" % case)
    e2e.check(e2e.COMPLETE in term.text, "%s: completion text" % case)
    e2e.check_installed(case, target)
    e2e.check_shortcut_and_registration(case, home, target)
    home.cleanup()


def no_archive_then_cancel():
    case = "no archive, cancelled"
    home = e2e.UserHome("tty-cancel")
    folder = os.path.join(home.root, "bare")
    os.makedirs(folder)
    program = os.path.join(folder, "setup")
    shutil.copy(e2e.SETUP, program)
    target = os.path.join(home.root, "inst")
    term = Terminal(program, home.env())
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("")
    term.expect(r"QXENG ERROR: qxeng: .*setup Bad signature\.")
    term.expect(OK)
    term.send("")
    term.expect(r"QXENG: Continue \?")
    term.expect(r"\[O\]K  \[C\]ancel \? ")
    term.send("c")
    term.expect(DONE)
    e2e.check(term.wait() == 1, "%s: failure exit status" % case)
    e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
    e2e.check_nothing_installed(case, home, target)
    home.cleanup()


def disk_full_during_extraction():
    case = "disk full during extraction"
    home = e2e.UserHome("tty-full")
    made = e2e.full_disk_setup(home)
    if not made:
        return
    program, target, env = made
    term = Terminal(program, env, preexec_fn=e2e.small_file_limit)
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("")
    questions = answer_until_done(term)
    status = term.wait()
    e2e.check(status not in (0, None) and status > 0,
              "%s: non-zero exit status, not a signal (%s)" % (case, status))
    e2e.check(any(q.startswith("QXENG ERROR: qxeng: %s" % os.path.join(target, "big.dat")) and
                  "not extracted" in q for q in questions),
              "%s: the write error shown in a box, by name (%s)" % (case, questions))
    e2e.check_nothing_left_of_the_full_disk(case, home, target)
    e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
    e2e.check(e2e.COMPLETE not in term.text, "%s: never reported complete" % case)
    home.cleanup()


def damaged_payload_keeps_installed_files():
    # A product installed once, then an installer whose data is damaged: the
    # file it would replace stays exactly as installed, and the run is not
    # complete.
    case = "damaged payload over an installation"
    home = e2e.UserHome("tty-damaged")
    try:
        product = os.path.join(home.root, "product")
        os.makedirs(product)
        with open(os.path.join(product, "notes.txt"), "wb") as f:
            f.write(b"the product's notes, version one\n" * 300)
        archive = os.path.join(home.root, "good.rz")
        made = subprocess.run([os.path.join(e2e.BIN, "qxeng"), "a", archive, "notes.txt"], cwd=product,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if not e2e.check(made.returncode == 0, "%s: archive made (%s)" % (case, made.stderr)):
            return
        target = os.path.join(home.root, "inst")
        for label, data in (("first", None), ("damaged", "damage")):
            with open(archive, "rb") as f:
                good = f.read()
            if data:
                at = len(good) - 60  # inside the compressed data, clear of the header
                damaged = good[:at] + bytes(b ^ 0x5A for b in good[at:at + 16]) + good[at + 16:]
                archive = os.path.join(home.root, "bad.rz")
                with open(archive, "wb") as f:
                    f.write(damaged)
                installed = os.path.join(target, "notes.txt")
                os.utime(installed, (600000000, 600000000))  # older: no "newer" question
                with open(installed, "rb") as f:
                    before = f.read()
                before_stat = os.stat(installed)
            program = e2e.plain_setup_beside(archive, os.path.join(home.root, "cd-" + label))
            term = Terminal(program, home.env())
            term.expect(PATH)
            term.send(target)
            term.expect(WELCOME_BUTTONS)
            term.send("")
            answer_until_done(term)
            status = term.wait()
            if not data:
                e2e.check(status == 0, "%s: first installation (%s)" % (case, status))
                continue
            e2e.check(status != 0, "%s: exit status %s" % (case, status))
            e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
            with open(installed, "rb") as f:
                e2e.check(f.read() == before, "%s: the installed file changed" % case)
            e2e.check(os.stat(installed).st_mtime == before_stat.st_mtime, "%s: its time changed" % case)
            left = [n for n in os.listdir(target) if n.startswith(".qx")]
            e2e.check(left == [], "%s: temporary files left: %s" % (case, left))
    finally:
        home.cleanup()


RECORD = e2e.RECORD


class SmallDisk:
    """A tmpfs of a few hundred KiB, or None where nothing can be mounted."""

    def __init__(self, root, size="512k"):
        self.path = os.path.join(root, "disk")
        os.makedirs(self.path)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", self.path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mounted = r.returncode == 0

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def disk_too_small():
    # A product of 2 MB (compressed to a few KB) and a disk of 512 KiB: the
    # installer says so before it writes anything, and asks.
    home = e2e.UserHome("tty-small")
    disk = SmallDisk(home.root)
    try:
        if not disk.mounted:
            print("SKIPPED: disk too small: no tmpfs can be mounted here")
            return
        product = os.path.join(home.root, "product")
        os.makedirs(product)
        with open(os.path.join(product, "big.dat"), "wb") as f:
            f.write(b"\0" * 2000000)
        with open(os.path.join(product, "small.txt"), "wb") as f:
            f.write(b"small\n")
        archive = os.path.join(home.root, "big.rz")
        made = subprocess.run([os.path.join(e2e.BIN, "qxeng"), "a", archive, "big.dat", "small.txt"],
                              cwd=product, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if not e2e.check(made.returncode == 0, "disk too small: archive made (%s)" % made.stderr):
            return
        program = e2e.plain_setup_beside(archive, os.path.join(home.root, "cd"))
        for answer in ("c", "o"):
            case = "disk too small, %s" % ("cancelled" if answer == "c" else "continued")
            target = os.path.join(disk.path, "inst-" + answer)
            env = home.env()
            env["TMPDIR"] = env["TEMP"] = env["TMP"] = disk.path
            term = Terminal(program, env)
            term.expect(PATH)
            term.send(target)
            term.expect(WELCOME_BUTTONS)
            term.send("")
            term.expect(r"There is not enough free space to install in %s: 2,00\d,\d{3} bytes are needed, "
                        r"[\d,]+ bytes are free\. Continue \?" % re.escape(target))
            term.expect(r"\[O\]K  \[C\]ancel \? ")
            term.send(answer)
            questions = answer_until_done(term)
            status = term.wait()
            e2e.check(status == 1, "%s: exit status 1 (%s)" % (case, status))
            e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
            e2e.check(not os.path.exists(home.entry_path()), "%s: no desktop entry" % case)
            left = sorted(n for n in os.listdir(target) if n != RECORD) if os.path.isdir(target) else []
            if answer == "c":
                e2e.check("Extracting" not in term.text, "%s: extraction started" % case)
                e2e.check(left == [], "%s: files written: %s" % (case, left))
            else:
                e2e.check(any("big.dat: No space left on device; not extracted" in q for q in questions),
                          "%s: the full disk shown in a box, by name (%s)" % (case, questions))
                # The file that did not fit is not there, cut or whole; the
                # small one after it still is.
                e2e.check(left == ["small.txt"], "%s: the target holds %s" % (case, left))
            e2e.check([n for n in os.listdir(disk.path) if n.startswith((".qx", "qx"))] == [],
                      "%s: temporary files left" % case)
    finally:
        disk.close()
        home.cleanup()


def main():
    e2e.skip_unless_installer()
    home, target = fresh_install()
    install_again(home, target)
    home.cleanup()
    empty_path_then_exit()
    uncreatable_directory()
    archive_beside_program()
    no_archive_then_cancel()
    disk_full_during_extraction()
    damaged_payload()
    e2e.finish()


if __name__ == "__main__":
    main()
