"""The Windows setup program under Wine in a virtual X display, driven with
xdotool as a user would: typing the path, pressing the buttons, answering
the engine's message boxes. It checks what the installation leaves behind
(the product's files byte for byte with their times, the Start menu link,
one call of the library's registration entry) and keeps a screenshot of
each dialog in the build tree (e2e_winsetup/screens). It skips when Wine,
Xvfb or the Windows build are not there."""

import os
import resource
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_link  # noqa: E402
import wine_session  # noqa: E402
from wine_session import CAPTION  # noqa: E402

WIN_BUILD = os.environ.get("QX_WIN_BUILD") or os.path.join(
    os.environ.get("QX_SOURCE", ""), "build-win")
WIN_BIN = os.path.join(WIN_BUILD, "bin")
INSTALLER = os.path.join(WIN_BIN, "vexlor-setup.exe")
PLAIN_SETUP = os.path.join(WIN_BIN, "setup.exe")
QXENG = os.path.join(WIN_BIN, "qxeng.exe")
INPUT_PROBE = os.path.join(WIN_BIN, "setup-input-probe.exe")
STAGE = os.path.join(WIN_BUILD, "setup", "sample", "stage")
PRODUCT = os.path.join(STAGE, "product")
SAMPLE_ARCHIVE = os.path.join(STAGE, "sample.tar")
SCREENS = os.path.join(os.environ.get("QX_BUILD") or WIN_BUILD, "e2e_winsetup", "screens")
# The whole run ends by then, whatever hangs.
RUN_DEADLINE = 260
BOXES = ["^QXENG$", "^QXENG ERROR$"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(0)


def product_files():
    """Relative path -> (bytes, mtime) of every file of the sample product."""
    files = {}
    for top, _, names in os.walk(PRODUCT):
        for name in names:
            full = os.path.join(top, name)
            with open(full, "rb") as f:
                files[os.path.relpath(full, PRODUCT)] = (f.read(), int(os.stat(full).st_mtime))
    return files


def check_installed(case, directory, only=None):
    expected = product_files()
    check(len(expected) >= 8, "%s: the sample product has its files" % case)
    for rel, (data, mtime) in sorted(expected.items()):
        if only is not None and rel not in only:
            continue
        full = os.path.join(directory, rel)
        if not check(os.path.isfile(full), "%s: %s installed" % (case, rel)):
            continue
        with open(full, "rb") as f:
            check(f.read() == data, "%s: %s has the product's bytes" % (case, rel))
        check(int(os.stat(full).st_mtime) == mtime, "%s: %s has the product's time" % (case, rel))


def registrations(log):
    if not os.path.exists(log):
        return 0
    with open(log) as f:
        return sum(1 for line in f if line.strip() == "DllRegisterServer")


class Install:
    """One run of a setup program from the welcome dialog to its end."""

    def __init__(self, session, program, log, caption=CAPTION):
        self.session = session
        self.caption = caption
        self.output = os.path.join(session.root, "setup-output.txt")
        self.proc = session.start(program, env={"VEXLOR_REGISTER_LOG": log},
                                  output=self.output)
        self.boxes = 0
        self.done = False

    def welcome(self, target, shots=None, empty_first=False):
        s = self.session
        _, wid, self.welcome_size = s.wait_for(self.proc, [self.caption])
        if wid is None:
            return False
        if shots:
            s.shot(SCREENS, shots)
        if empty_first:
            # Continue with the path still empty: the dialog stays, and the
            # path typed next still reaches it.
            s.press(wid, "Return")
        # No path typed: Enter takes the one the dialog offers.
        if target:
            s.type_text(wid, target)
        if shots:
            s.shot(SCREENS, shots + "-path")
        s.press(wid, "Return")
        self.seen = {wid}
        return s.wait_gone(wid, self.caption)

    def through_to_end(self, answer_key, shots=None):
        """Answers every box (answer_key for questions, Return for error
        reports) until the completion dialog, which it closes; the exit
        status of the program."""
        s = self.session
        while True:
            i, wid, size = s.wait_for(self.proc, BOXES + [self.caption], other_than=self.seen)
            if i is None:
                break
            self.seen.add(wid)
            if i == len(BOXES):
                if size[0] == self.welcome_size[0]:
                    # The progress dialog has the welcome dialog's width (and
                    # the bar under its log).
                    if shots and self.boxes == 0:
                        s.shot(SCREENS, shots + "-progress")
                    continue
                self.done = True
                if shots:
                    s.shot(SCREENS, shots + "-done")
                s.press(wid, "Return")
                break
            if shots and self.boxes == 0:
                s.shot(SCREENS, shots + "-box")
            if shots and self.boxes == 1:
                # Past the first files: the bar under the log is part filled.
                s.shot(SCREENS, shots + "-bar")
            self.boxes += 1
            s.press(wid, answer_key if i == 0 else "Return")
            s.wait_gone(wid, BOXES[i])
        return self.proc.wait(timeout=wine_session.STEP_DEADLINE)

    def check_status(self, case, status, wanted):
        if not check(status == wanted, "%s: exit status %d (got %s)" % (case, wanted, status)):
            with open(self.output, errors="replace") as f:
                print(f.read()[-3000:])


def check_link(case, session, directory):
    folder = session.programs_folder()
    path = os.path.join(folder or "", "Vexlor.lnk")
    if not check(folder and os.path.isfile(path), "%s: Vexlor.lnk in the Programs folder" % case):
        return
    with open(path, "rb") as f:
        try:
            link = shell_link.read_link(f.read())
        except ValueError as e:
            check(False, "%s: Vexlor.lnk is a shell link (%s)" % (case, e))
            return
    check((link["target"] or "").lower() == (directory + "\\vrdriv.exe").lower(),
          "%s: link target %r" % (case, link["target"]))
    check(link["description"] == "VEXLOR", "%s: link description %r" % (case, link["description"]))
    check((link["working_dir"] or "").lower() == directory.lower(),
          "%s: link working directory %r" % (case, link["working_dir"]))


def fresh_install(session):
    case = "fresh install"
    # A directory that does not exist yet, with a space in its name.
    target = "C:\\Vexlor Apps\\new dir"
    log = session.host_path("C:\\register-fresh.log")
    run = Install(session, "C:\\vexlor-setup.exe", "C:\\register-fresh.log")
    check(run.welcome(target, shots="welcome", empty_first=True),
          "%s: the welcome dialog takes the path" % case)
    status = run.through_to_end("y", shots="fresh")
    check(run.done, "%s: completion dialog shown" % case)
    check(run.boxes == 0, "%s: no message boxes (%d)" % (case, run.boxes))
    run.check_status(case, status, 0)
    check_installed(case, session.host_path(target))
    check_link(case, session, target)
    # What the link starts runs from where it was installed.
    status, out = session.run(target + "\\vrdriv.exe")
    check(status == 0 and b"VEXLOR driver" in out,
          "%s: the installed vrdriv.exe runs (%d, %r)" % (case, status, out[:80]))
    check(registrations(log) == 1, "%s: DllRegisterServer called once (%d)" % (case, registrations(log)))
    return target


def install_again(session, target):
    case = "install again"
    changed = os.path.join(session.host_path(target), "docs", "manual.txt")
    with open(changed, "w") as f:
        f.write("my own notes\n")
    log = session.host_path("C:\\register-again.log")
    run = Install(session, "C:\\vexlor-setup.exe", "C:\\register-again.log")
    check(run.welcome(target), "%s: the welcome dialog takes the path" % case)
    # "No to all" at the questions about existing files: nothing is skipped,
    # the changed file gets the product's bytes again, and each kind of
    # question comes once instead of once per file.
    status = run.through_to_end("l", shots="again")
    check(1 <= run.boxes <= 3, "%s: one box per kind of question (%d)" % (case, run.boxes))
    check(run.done, "%s: completion dialog shown" % case)
    run.check_status(case, status, 0)
    check_installed(case, session.host_path(target))
    check(registrations(log) == 1, "%s: registered once (%d)" % (case, registrations(log)))


def broken_archive_beside(session):
    """The bare setup program with a cut vexlor.tar beside it: the archive
    beside is the one unpacked, and an installation that failed is not
    reported complete and gets neither link nor registration."""
    case = "broken vexlor.tar beside"
    folder = session.host_path("C:\\broken")
    os.makedirs(folder)
    shutil.copy(PLAIN_SETUP, os.path.join(folder, "setup.exe"))
    with open(SAMPLE_ARCHIVE, "rb") as f:
        data = f.read()
    # Cut inside the last member's data.
    with open(os.path.join(folder, "vexlor.tar"), "wb") as f:
        f.write(data[:len(data) - 4000])
    link = os.path.join(session.programs_folder() or "", "Vexlor.lnk")
    if os.path.exists(link):
        os.remove(link)
    target = "C:\\broken target"
    log = session.host_path("C:\\register-broken.log")
    run = Install(session, "C:\\broken\\setup.exe", "C:\\register-broken.log")
    check(run.welcome(target), "%s: the welcome dialog takes the path" % case)
    status = run.through_to_end("y", shots="broken")
    check(run.boxes >= 1, "%s: the failure is reported in a box (%d)" % (case, run.boxes))
    check(run.done, "%s: completion dialog shown" % case)
    run.check_status(case, status, 1)
    check_installed(case, session.host_path(target), only={"README.TXT", "VEXLOR.WRI"})
    check(not os.path.exists(link), "%s: no link" % case)
    check(registrations(log) == 0, "%s: no registration (%d)" % (case, registrations(log)))


# A disk that fills up, as the program sees it: no file may grow past this,
# and writes past it fail instead of ending the process with SIGXFSZ.
FILE_LIMIT = 128 * 1024


def small_file_limit():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))


def unattended_disk_full(session):
    """An unattended install whose one file does not fit on the disk: it
    fails by its exit status, and nothing of that file is left."""
    case = "unattended, disk full"
    folder = session.host_path("C:\\full")
    os.makedirs(os.path.join(folder, "product"))
    with open(os.path.join(folder, "product", "big.dat"), "wb") as f:
        f.write(b"\0" * (8 * FILE_LIMIT))
    made = subprocess.run([session.wine, "C:\\qxeng.exe", "a", "C:\\full\\vexlor.tar", "big.dat"],
                          cwd=os.path.join(folder, "product"), env=session.env, capture_output=True,
                          timeout=wine_session.STEP_DEADLINE)
    if not check(made.returncode == 0, "%s: archive made (%r)" % (case, made.stdout[-300:])):
        return
    shutil.copy(PLAIN_SETUP, os.path.join(folder, "setup.exe"))
    target = "C:\\full\\inst"
    log = session.host_path("C:\\register-full.log")
    proc = session.start("C:\\full\\setup.exe", "--log", "C:\\full-setup.log", "/S", "/D=" + target,
                         env={"VEXLOR_REGISTER_LOG": "C:\\register-full.log"}, preexec_fn=small_file_limit)
    status = proc.wait(timeout=wine_session.STEP_DEADLINE)
    check(status == 1, "%s: exit status 1 (got %s)" % (case, status))
    with open(session.host_path("C:\\full-setup.log"), errors="replace") as f:
        text = f.read()
    check("big.dat" in text and "did not complete" in text, "%s: the log names the file (%r)" % (case, text[-400:]))
    inst = session.host_path(target)
    left = sorted(n for n in os.listdir(inst) if n != ".setup-record") if os.path.isdir(inst) else []
    check(left == [], "%s: nothing of the file is left (%s)" % (case, left))
    check(registrations(log) == 0, "%s: no registration (%d)" % (case, registrations(log)))


def exit_button(session):
    case = "exit"
    target = "C:\\never"
    log = session.host_path("C:\\register-exit.log")
    run = Install(session, "C:\\vexlor-setup.exe", "C:\\register-exit.log")
    _, wid, size = session.wait_for(run.proc, [CAPTION])
    if not check(wid is not None, "%s: welcome dialog shown" % case):
        return
    session.type_text(wid, target)
    # The middle of E&xit: 131,116 of the dialog's 206 x 138 units.
    session.click(wid, size[0] * 131 // 206, size[1] * 116 // 138)
    status = run.proc.wait(timeout=wine_session.STEP_DEADLINE)
    run.check_status(case, status, 0)
    check(not os.path.exists(session.host_path(target)), "%s: nothing installed" % case)
    check(registrations(log) == 0, "%s: no registration" % case)


def qxeng_smoke(session):
    case = "qxeng.exe"
    shutil.copy(QXENG, session.host_path("C:\\qxeng.exe"))
    shutil.copy(SAMPLE_ARCHIVE, session.host_path("C:\\sample.tar"))
    status, out = session.run("C:\\qxeng.exe", "l", "C:\\sample.tar")
    check(status == 0, "%s l: exit status 0 (got %d)" % (case, status))
    listing = out.decode("latin-1")
    for rel in product_files():
        check(rel.replace("/", "\\") in listing, "%s l: lists %s" % (case, rel))
    status, _ = session.run("C:\\qxeng.exe", "x", "C:\\sample.tar", "C:\\qx out")
    check(status == 0, "%s x: exit status 0 (got %d)" % (case, status))
    check_installed(case + " x", session.host_path("C:\\qx out"))


def input_dialog(session):
    """The "Enter input" dialog over the progress dialog: OK gives the text
    typed, Cancel an empty answer."""
    shutil.copy(INPUT_PROBE, session.host_path("C:\\input-probe.exe"))
    for case, typed, button in (("input OK", "yes, all of them", "ok"),
                                ("input Cancel", "never seen", "cancel")):
        answer = session.host_path("C:\\answer.txt")
        if os.path.exists(answer):
            os.remove(answer)
        proc = session.start("C:\\input-probe.exe", "C:\\answer.txt")
        _, wid, size = session.wait_for(proc, ["^Enter input$"])
        if not check(wid is not None, "%s: the dialog is shown" % case):
            continue
        session.type_text(wid, typed)
        if button == "ok":
            session.shot(SCREENS, "input")
            session.press(wid, "Return")
        else:
            # The middle of Cancel: 94,41 of the dialog's 173 x 57 units.
            session.click(wid, size[0] * 94 // 173, size[1] * 41 // 57)
        status = proc.wait(timeout=wine_session.STEP_DEADLINE)
        check(status == 0, "%s: exit status 0 (got %s)" % (case, status))
        wanted = typed if button == "ok" else ""
        got = open(answer, "rb").read().decode("latin-1") if os.path.exists(answer) else None
        check(got == wanted, "%s: answer %r (got %r)" % (case, wanted, got))


def unattended_install_and_uninstall(session):
    case = "unattended"
    target = "C:\\Program Files\\Vexlor"
    log = session.host_path("C:\\register-silent.log")
    env = {"VEXLOR_REGISTER_LOG": "C:\\register-silent.log"}
    # /D= takes the rest of the line: it comes last.
    proc = session.start("C:\\vexlor-setup.exe", "--log", "C:\\silent.log", "/S", "/D=" + target,
                         env=env)
    status = proc.wait(timeout=wine_session.STEP_DEADLINE)
    check(status == 0, "%s: exit status 0 (got %s)" % (case, status))
    check(not session.windows(CAPTION), "%s: no window" % case)
    with open(session.host_path("C:\\silent.log"), errors="replace") as f:
        text = f.read()
    check("Extracting from" in text and "is complete!" in text, "%s: the log file" % case)
    check_installed(case, session.host_path(target))
    check_link(case, session, target)
    check(registrations(log) == 1, "%s: DllRegisterServer called once (%d)" % (case, registrations(log)))
    key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VEXLOR"
    status, out = session.run("reg", "query", key)
    check(status == 0 and b"--uninstall" in out, "%s: the uninstall entry (%r)" % (case, out[-200:]))

    # The uninstall the entry runs, without questions.
    mine = os.path.join(session.host_path(target), "mine.txt")
    with open(mine, "w") as f:
        f.write("mine\n")
    proc = session.start("C:\\vexlor-setup.exe", "--uninstall", target, "--yes", env=env)
    status = proc.wait(timeout=wine_session.STEP_DEADLINE)
    check(status == 0, "%s: uninstall exit status 0 (got %s)" % (case, status))
    left = sorted(os.listdir(session.host_path(target)))
    check(left == ["mine.txt"], "%s: only the user's file is left (%s)" % (case, left))
    check(not os.path.exists(os.path.join(session.programs_folder() or "", "Vexlor.lnk")),
          "%s: the link is removed" % case)
    with open(log) as f:
        unregistered = sum(1 for line in f if line.strip() == "DllUnregisterServer")
    check(unregistered == 1, "%s: DllUnregisterServer called once (%d)" % (case, unregistered))
    status, _ = session.run("reg", "query", key)
    check(status != 0, "%s: the uninstall entry is gone" % case)


def uninstaller_name_taken(session):
    """A file named uninstall.exe that the directory already holds is not the
    installer's to replace: it stays through the install and its uninstall,
    and the system's list gets no entry that would run it."""
    case = "uninstall.exe taken"
    target = "C:\\Taken"
    host = session.host_path(target)
    os.makedirs(host, exist_ok=True)
    theirs = os.path.join(host, "uninstall.exe")
    with open(theirs, "wb") as f:
        f.write(b"not the installer's\n")
    proc = session.start("C:\\vexlor-setup.exe", "/S", "/D=" + target)
    status = proc.wait(timeout=wine_session.STEP_DEADLINE)
    check(status == 0, "%s: exit status 0 (got %s)" % (case, status))
    check_installed(case, host)
    with open(theirs, "rb") as f:
        check(f.read() == b"not the installer's\n", "%s: the file is left as it was" % case)
    key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VEXLOR"
    status, _ = session.run("reg", "query", key)
    check(status != 0, "%s: no uninstall entry" % case)
    proc = session.start("C:\\vexlor-setup.exe", "--uninstall", target, "--yes")
    status = proc.wait(timeout=wine_session.STEP_DEADLINE)
    check(status == 0, "%s: uninstall exit status 0 (got %s)" % (case, status))
    left = sorted(os.listdir(host))
    check(left == ["uninstall.exe"], "%s: only that file is left (%s)" % (case, left))


# Longer than the completion dialog's line: the dialog grows to show it whole.
ACME_DIR = "C:\\Acme Tools\\Version 2 with a longer folder name\\program files"


def own_product(session):
    """An installer of one's own product, built by qxeng.exe sfx --name: its
    dialogs, link, registration and uninstall entry are the product's."""
    case = "own product"
    shutil.copy(PLAIN_SETUP, session.host_path("C:\\setup.exe"))
    status, out = session.run("C:\\qxeng.exe", "sfx", "--name", "Acme Tools", "--shortcut",
                              "vrdriv.exe", "--register", "vexlor.dll", "--dir", ACME_DIR,
                              "C:\\setup.exe", "C:\\sample.tar", "C:\\acme-setup.exe")
    if not check(status == 0, "%s: qxeng.exe sfx --name (%r)" % (case, out[-300:])):
        return
    log = session.host_path("C:\\register-acme.log")
    run = Install(session, "C:\\acme-setup.exe", "C:\\register-acme.log",
                  caption="^Acme Tools Setup$")
    check(run.welcome("", shots="own"), "%s: the welcome dialog names the product" % case)
    status = run.through_to_end("y", shots="own")
    check(run.done, "%s: completion dialog under the product's caption" % case)
    run.check_status(case, status, 0)
    check_installed(case, session.host_path(ACME_DIR))
    folder = session.programs_folder() or ""
    check(os.path.isfile(os.path.join(folder, "Acme Tools.lnk")), "%s: Acme Tools.lnk" % case)
    check(not os.path.exists(os.path.join(folder, "Vexlor.lnk")), "%s: no Vexlor.lnk" % case)
    check(registrations(log) == 1, "%s: its library registered once (%d)" % (case, registrations(log)))
    status, out = session.run(
        "reg", "query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Acme Tools")
    check(status == 0 and b"Acme Tools" in out, "%s: its uninstall entry (%r)" % (case, out[-200:]))

    # What the entry runs: the uninstaller left in the directory, without a
    # payload of its own, removes the product's files, link and registration.
    uninstaller = ACME_DIR + "\\uninstall.exe"
    check(b"QuietUninstallString" in out and uninstaller.encode().lower() in out.lower(),
          "%s: the entry runs the uninstaller in the directory" % case)
    proc = session.start(uninstaller, "--log", "C:\\acme-uninstall.log", "--uninstall", ACME_DIR,
                         "--yes", env={"VEXLOR_REGISTER_LOG": "C:\\register-acme.log"})
    status = proc.wait(timeout=wine_session.STEP_DEADLINE)
    check(status == 0, "%s: uninstall exit status 0 (got %s)" % (case, status))
    left = sorted(os.listdir(session.host_path(ACME_DIR)))
    check(left == ["uninstall.exe"], "%s: only the running uninstaller is left (%s)" % (case, left))
    with open(session.host_path("C:\\acme-uninstall.log"), errors="replace") as f:
        text = f.read()
    check("uninstall.exe at the next start" in text, "%s: its removal at the next start" % case)
    # The next start of Windows removes it, and then the directory.
    session.run("wineboot", "-r")
    check(not os.path.exists(session.host_path(ACME_DIR)), "%s: the directory is gone after a restart" % case)
    check(not os.path.exists(os.path.join(folder, "Acme Tools.lnk")), "%s: the link is removed" % case)
    with open(log) as f:
        unregistered = sum(1 for line in f if line.strip() == "DllUnregisterServer")
    check(unregistered == 1, "%s: DllUnregisterServer called once (%d)" % (case, unregistered))


def on_deadline(signum, frame):
    raise TimeoutError("the Wine test ran past its deadline")


def main():
    missing = wine_session.missing_tools()
    if missing:
        skip("not installed: " + ", ".join(missing))
    for program in (INSTALLER, PLAIN_SETUP, QXENG, INPUT_PROBE):
        if not os.path.exists(program):
            skip("%s is not built" % program)
    signal.signal(signal.SIGALRM, on_deadline)
    signal.alarm(RUN_DEADLINE)
    session = None
    try:
        session = wine_session.WineSession()
        shutil.copy(INSTALLER, session.host_path("C:\\vexlor-setup.exe"))
        qxeng_smoke(session)
        target = fresh_install(session)
        install_again(session, target)
        unattended_install_and_uninstall(session)
        uninstaller_name_taken(session)
        own_product(session)
        broken_archive_beside(session)
        unattended_disk_full(session)
        exit_button(session)
        input_dialog(session)
    except (RuntimeError, TimeoutError, OSError, subprocess.TimeoutExpired) as e:
        check(False, "the run ended early: %s" % e)
    finally:
        signal.alarm(0)
        if session:
            session.close()
    if failures:
        print("%d check(s) failed; screenshots in %s" % (len(failures), SCREENS))
        sys.exit(1)
    print("all checks passed; screenshots in %s" % SCREENS)


if __name__ == "__main__":
    main()
