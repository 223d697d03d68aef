"""The setup program in a terminal (no display), driven through a pty as a
user would answer its prompts."""

import os
import pty
import re
import resource
import select
import shutil
import signal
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


def small_file_limit():
    # A disk that fills up, as the program sees it: writes past the limit fail
    # with EFBIG instead of ending the process with SIGXFSZ.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))


FILE_LIMIT = 128 * 1024


def disk_full_during_extraction():
    case = "disk full during extraction"
    home = e2e.UserHome("tty-full")
    product = os.path.join(home.root, "product")
    os.makedirs(product)
    # Compresses to far below the limit, so only the decoded file hits it.
    with open(os.path.join(product, "big.dat"), "wb") as f:
        f.write(b"\0" * (8 * FILE_LIMIT))
    archive = os.path.join(home.root, "big.rz")
    made = subprocess.run([os.path.join(e2e.BIN, "qxeng"), "a", archive, "big.dat"], cwd=product,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if not e2e.check(made.returncode == 0, "%s: archive made (%s)" % (case, made.stderr)):
        return
    program = e2e.plain_setup_beside(archive, os.path.join(home.root, "cd"))
    target = os.path.join(home.root, "inst")
    env = home.env()
    env["TMPDIR"] = env["TEMP"] = env["TMP"] = home.root
    term = Terminal(program, env, preexec_fn=small_file_limit)
    term.expect(PATH)
    term.send(target)
    term.expect(WELCOME_BUTTONS)
    term.send("")
    questions = answer_until_done(term)
    status = term.wait()
    e2e.check(status not in (0, None) and status > 0,
              "%s: non-zero exit status, not a signal (%s)" % (case, status))
    e2e.check(any("QXENG ERROR: qxeng: File write error" in q for q in questions),
              "%s: the write error shown in a box (%s)" % (case, questions))
    e2e.check(e2e.NOT_COMPLETE in term.text, "%s: not-complete text" % case)
    e2e.check(e2e.COMPLETE not in term.text, "%s: never reported complete" % case)
    e2e.check(not os.path.exists(home.entry_path()), "%s: no desktop entry" % case)
    e2e.check(home.registrations() == 0, "%s: no registration" % case)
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
