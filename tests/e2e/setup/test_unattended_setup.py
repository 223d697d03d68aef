"""The setup program from scripts, as a builder or an administrator runs
it: an unattended installation and its uninstall, the overwrite rules, the
payload listed, checked (intact and damaged) and only unpacked, usage
errors, a damaged header that ends after one retry, "~" typed at the
terminal, and an installer of one's own product made with qxeng sfx --name."""

import os
import re
import shutil
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import setup_e2e as e2e  # noqa: E402
import test_terminal_setup as tty  # noqa: E402

DEADLINE = 60
QXENG = os.path.join(e2e.BIN, "qxeng")
RECORD = ".setup-record"


def run(program, *args, home=None, display=None, cwd=None):
    env = home.env(display=display) if home else dict(os.environ)
    r = subprocess.run([program, *args], env=env, capture_output=True, text=True, cwd=cwd,
                       errors="replace", timeout=DEADLINE, stdin=subprocess.DEVNULL)
    return r.returncode, r.stdout, r.stderr


def unregistrations(home):
    if not os.path.exists(home.log):
        return 0
    with open(home.log) as f:
        return sum(1 for line in f if line.strip() == "DllUnregisterServer")


def unattended_install_and_uninstall():
    case = "unattended"
    home = e2e.UserHome("unattended")
    target = os.path.join(home.root, "opt", "vexlor")
    # A display is there, and still no window opens.
    status, out, err = run(e2e.INSTALLER, "--target", target, "--yes", home=home, display=":987")
    e2e.check(status == 0, "%s: exit status 0 (got %d: %s)" % (case, status, err))
    e2e.check("Extracting from" in out and e2e.COMPLETE in out, "%s: the log on stdout" % case)
    e2e.check_installed(case, target)
    e2e.check_shortcut_and_registration(case, home, target)
    e2e.check(os.path.isfile(os.path.join(target, RECORD)), "%s: install record" % case)

    # Again with the other spelling, keeping what is there: a changed file stays.
    changed = os.path.join(target, "docs", "manual.txt")
    with open(changed, "w") as f:
        f.write("my own notes\n")
    status, out, _ = run(e2e.INSTALLER, "/S", "--overwrite=never", "/D=" + target, home=home)
    e2e.check(status == 0, "%s: never: exit status 0" % case)
    e2e.check("QXENG:" not in out, "%s: never: no question" % case)
    with open(changed) as f:
        e2e.check(f.read() == "my own notes\n", "%s: never: the changed file is kept" % case)
    status, _, _ = run(e2e.INSTALLER, "--target=" + target, "-y", "--overwrite", "always", home=home)
    e2e.check(status == 0, "%s: always: exit status 0" % case)
    e2e.check_installed(case + " always", target)

    # The user changes one file and adds another; the uninstall leaves both.
    with open(changed, "w") as f:
        f.write("my own notes\n")
    mine = os.path.join(target, "docs", "mine.txt")
    with open(mine, "w") as f:
        f.write("mine\n")
    status, out, _ = run(e2e.INSTALLER, "--uninstall", target, "--yes", home=home)
    e2e.check(status == 0, "%s: uninstall exit status 0 (got %d)" % (case, status))
    left = sorted(os.path.relpath(os.path.join(t, n), target)
                  for t, _, names in os.walk(target) for n in names)
    e2e.check(left == ["docs/manual.txt", "docs/mine.txt"],
              "%s: only the user's files are left (%s)" % (case, left))
    e2e.check(not os.path.exists(os.path.join(target, "data")), "%s: emptied directory gone" % case)
    e2e.check(not os.path.exists(home.entry_path()), "%s: desktop entry removed" % case)
    e2e.check(unregistrations(home) == 1,
              "%s: DllUnregisterServer called once (%d)" % (case, unregistrations(home)))
    status, _, _ = run(e2e.INSTALLER, "--uninstall", target, "--yes", home=home)
    e2e.check(status == 1, "%s: nothing recorded any more: exit status 1" % case)
    home.cleanup()


def uninstall_asks_at_the_terminal():
    """Without --yes the uninstall asks about each file changed since it was
    installed: kept after No, removed after Yes."""
    case = "uninstall asks"
    home = e2e.UserHome("uninstall-asks")
    target = os.path.join(home.root, "inst")
    status, _, err = run(e2e.INSTALLER, "--target", target, "--yes", home=home)
    e2e.check(status == 0, "%s: install (%s)" % (case, err))
    kept = os.path.join(target, "docs", "manual.txt")
    dropped = os.path.join(target, "docs", "licence.txt")
    for path in (kept, dropped):
        with open(path, "w") as f:
            f.write("edited\n")
    term = tty.Terminal(e2e.INSTALLER, home.env(), args=["--uninstall", target])
    answers = {}
    # The directory itself is the last one looked at; it keeps the file kept.
    last = re.escape("Kept %s (not empty)" % target)
    while True:
        start = term.seen
        if term.expect(tty.YES_NO, last) != 0:
            break
        asked = term.text[start:term.seen]
        name = "manual.txt" if "manual.txt" in asked else "licence.txt"
        answers[name] = answers.get(name, 0) + 1
        term.send("n" if name == "manual.txt" else "y")
    status = term.wait()
    e2e.check(answers == {"manual.txt": 1, "licence.txt": 1},
              "%s: one question for each changed file (%s)" % (case, answers))
    e2e.check(status == 0, "%s: exit status 0 (got %d)" % (case, status))
    e2e.check(os.path.isfile(kept), "%s: the file answered No is kept" % case)
    e2e.check(not os.path.exists(dropped), "%s: the file answered Yes is removed" % case)
    e2e.check(not os.path.exists(os.path.join(target, "README.TXT")), "%s: the rest removed" % case)
    home.cleanup()


def tampered_record_stays_inside():
    """The record lies in the installation directory, where others may
    write: a path in it that leads outside (by "..", by an absolute
    shortcut, or through a directory swapped for a link) removes nothing
    there."""
    case = "tampered record"
    home = e2e.UserHome("tampered")
    target = os.path.join(home.root, "inst")
    status, _, err = run(e2e.INSTALLER, "--target", target, "--yes", home=home)
    e2e.check(status == 0, "%s: install (%s)" % (case, err))
    outside = os.path.join(home.root, "outside.txt")
    with open(outside, "w") as f:
        f.write("not the product's\n")
    victim = os.path.join(home.data, "applications", "Other.desktop")
    with open(victim, "w") as f:
        f.write("[Desktop Entry]\n")
    # The product's data folder swapped for a link to a folder of the same files.
    elsewhere = os.path.join(home.root, "elsewhere")
    shutil.move(os.path.join(target, "data"), elsewhere)
    os.symlink(elsewhere, os.path.join(target, "data"))
    before = sorted(os.listdir(elsewhere))
    st = os.stat(outside)
    with open(os.path.join(target, RECORD), "a") as f:
        f.write("file\t%d\t%d\t../outside.txt\n" % (st.st_size, int(st.st_mtime)))
        f.write("shortcut\t%s\n" % os.path.join(home.root, "outside.txt"))
    status, out, _ = run(e2e.INSTALLER, "--uninstall", target, "--yes", home=home)
    e2e.check(status == 1, "%s: what was refused makes the uninstall incomplete (%d)" % (case, status))
    e2e.check(os.path.isfile(outside), "%s: a file outside is left" % case)
    e2e.check(os.path.isfile(victim), "%s: another desktop entry is left" % case)
    e2e.check(sorted(os.listdir(elsewhere)) == before and before,
              "%s: nothing removed through the link (%s)" % (case, os.listdir(elsewhere)))
    e2e.check(not os.path.exists(os.path.join(target, "README.TXT")),
              "%s: the files inside are still removed" % case)
    home.cleanup()


def listing_check_and_extract():
    case = "list/check/extract"
    home = e2e.UserHome("payload")
    status, out, _ = run(e2e.INSTALLER, "--list", home=home)
    e2e.check(status == 0, "%s: --list exit status 0" % case)
    for rel in e2e.product_files():
        e2e.check(re.search(r"\s%s$" % re.escape(rel), out, re.M) is not None,
                  "%s: %s listed" % (case, rel))
    status, out, _ = run(e2e.INSTALLER, "--check", home=home)
    e2e.check(status == 0 and "The payload is intact." in out, "%s: --check of the installer" % case)

    # A copy whose compressed data is damaged half way through the payload.
    damaged = os.path.join(home.root, "damaged-setup")
    shutil.copy(e2e.INSTALLER, damaged)
    start = os.path.getsize(e2e.SETUP)
    size = os.path.getsize(damaged)
    with open(damaged, "r+b") as f:
        data = bytearray(f.read())
        for i in range(start + (size - start) // 2, size - 64, 5):
            data[i] ^= 0x5A
        f.seek(0)
        f.write(data)
    status, out, _ = run(damaged, "--check", home=home)
    e2e.check(status == 1 and "The payload is damaged." in out,
              "%s: --check of a damaged copy fails (%d)" % (case, status))

    target = os.path.join(home.root, "unpacked")
    status, out, _ = run(e2e.INSTALLER, "--extract", target, "--yes", home=home)
    e2e.check(status == 0, "%s: --extract exit status 0" % case)
    e2e.check_installed(case, target)
    e2e.check(not os.path.exists(home.entry_path()), "%s: --extract makes no entry" % case)
    e2e.check(home.registrations() == 0, "%s: --extract registers nothing" % case)
    e2e.check(not os.path.exists(os.path.join(target, RECORD)), "%s: --extract keeps no record" % case)

    for args, wanted in ((["--bogus"], 2), (["--yes"], 2), (["--overwrite=maybe", "--target=x"], 2),
                         (["--help"], 0), (["--version"], 0)):
        status, out, err = run(e2e.INSTALLER, *args, home=home)
        e2e.check(status == wanted, "%s: %s exits %d (got %d)" % (case, args, wanted, status))
    _, out, _ = run(e2e.INSTALLER, "--help", home=home)
    e2e.check("--target DIR" in out and "--uninstall DIR" in out, "%s: --help text" % case)
    home.cleanup()


def damaged_header_is_final():
    case = "damaged header"
    home = e2e.UserHome("header")
    program = os.path.join(home.root, "setup-bad-header")
    shutil.copy(e2e.INSTALLER, program)
    with open(program, "r+b") as f:
        f.seek(os.path.getsize(e2e.SETUP) + 2)
        f.write(b"XXXX")
    term = tty.Terminal(program, home.env())
    term.expect(tty.PATH)
    term.send(os.path.join(home.root, "inst"))
    term.expect(tty.WELCOME_BUTTONS)
    term.send("")
    term.expect(r"QXENG ERROR")
    term.expect(tty.OK)
    term.send("")
    term.expect(r"QXENG: Continue \?")
    term.send("")  # OK: one retry
    term.expect(r"QXENG ERROR")
    term.expect(tty.OK)
    term.send("")
    term.expect(tty.DONE)
    status = term.wait()
    e2e.check(term.text.count("Continue ?") == 1, "%s: the retry is offered once" % case)
    e2e.check(status == 1 and e2e.NOT_COMPLETE in term.text, "%s: not complete" % case)
    home.cleanup()


def tilde_at_the_terminal():
    case = "~ at the terminal"
    home = e2e.UserHome("tilde")
    term = tty.Terminal(e2e.INSTALLER, home.env())
    term.expect(tty.PATH)
    term.send("~/tilde-inst")
    term.expect(tty.WELCOME_BUTTONS)
    term.send("")
    tty.answer_until_done(term)
    e2e.check(term.wait() == 0, "%s: exit status 0" % case)
    e2e.check_installed(case, os.path.join(home.root, "tilde-inst"))
    e2e.check(re.search(r"\[100%\]", term.text) is not None, "%s: the percentage line" % case)
    home.cleanup()


def own_product():
    case = "own product"
    home = e2e.UserHome("own")
    product = os.path.join(home.root, "product")
    os.makedirs(os.path.join(product, "bin"))
    os.makedirs(os.path.join(product, "lib"))
    with open(os.path.join(product, "bin", "acme"), "w") as f:
        f.write("#!/bin/sh\necho acme\n")
    with open(os.path.join(product, "README"), "w") as f:
        f.write("Acme Tools\n")
    sample_lib = os.path.join(e2e.PRODUCT, "vexlor.dll")
    shutil.copy(sample_lib, os.path.join(product, "lib", "acme.so"))
    archive = os.path.join(home.root, "acme.rz")
    r = subprocess.run([QXENG, "a", archive, "bin", "lib", "README"], cwd=product,
                       capture_output=True, timeout=DEADLINE)
    e2e.check(r.returncode == 0, "%s: qxeng a" % case)
    installer = os.path.join(home.root, "acme-setup")
    r = subprocess.run([QXENG, "sfx", "--name", "Acme Tools", "--shortcut", "bin/acme",
                        "--register", "lib/acme.so", "--icon", "bin/acme.png",
                        "--dir", os.path.join(home.root, "default"), e2e.SETUP, archive, installer],
                       capture_output=True, text=True, timeout=DEADLINE)
    e2e.check(r.returncode == 0, "%s: qxeng sfx --name (%s)" % (case, r.stderr))
    r = subprocess.run([QXENG, "sfx", "--name", "x", "--shortcut", "../x", e2e.SETUP, archive,
                        installer + "2"], capture_output=True, timeout=DEADLINE)
    e2e.check(r.returncode == 2, "%s: a shortcut outside the installation is refused" % case)

    status, out, _ = run(installer, "--list", home=home)
    e2e.check(out.startswith("Product: Acme Tools\n"), "%s: --list names the product" % case)
    e2e.check(".setup-product" not in out, "%s: the description is not listed" % case)

    # The welcome text names the product and offers its directory.
    term = tty.Terminal(installer, home.env())
    term.expect(r"Acme Tools Setup")
    term.expect(r"This program will install Acme Tools on your computer\.")
    term.expect(tty.PATH)
    term.send("")
    term.expect(tty.WELCOME_BUTTONS)
    term.send("")
    term.expect(tty.DONE)
    e2e.check(term.wait() == 0, "%s: exit status 0" % case)
    target = os.path.join(home.root, "default")
    e2e.check("The installation of Acme Tools is complete!" in term.text, "%s: done text" % case)
    e2e.check(os.path.isfile(os.path.join(target, "bin", "acme")), "%s: installed" % case)
    e2e.check(not os.path.exists(os.path.join(target, ".setup-product")),
              "%s: the description is not installed" % case)
    entry = os.path.join(home.data, "applications", "Acme Tools.desktop")
    if e2e.check(os.path.isfile(entry), "%s: desktop entry" % case):
        with open(entry) as f:
            lines = f.read().splitlines()
        e2e.check("Name=Acme Tools" in lines, "%s: entry Name" % case)
        e2e.check('Exec="%s"' % os.path.join(target, "bin", "acme") in lines, "%s: entry Exec" % case)
        e2e.check("Icon=%s" % os.path.join(target, "bin", "acme.png") in lines, "%s: entry Icon" % case)
    e2e.check(home.registrations() == 1, "%s: its library registered once" % case)
    e2e.check(not os.path.exists(os.path.join(home.data, "applications", "Vexlor.desktop")),
              "%s: no VEXLOR entry" % case)
    home.cleanup()


def kept_file_stays_the_users():
    """A file the user changed and a second installation kept (never) is
    still the user's: the record keeps what the first one installed, so the
    uninstall sees the change and keeps the file."""
    case = "kept stays the user's"
    home = e2e.UserHome("kept-stays")
    target = os.path.join(home.root, "inst")
    status, _, err = run(e2e.INSTALLER, "--target", target, "--yes", home=home)
    e2e.check(status == 0, "%s: install (%s)" % (case, err))
    changed = os.path.join(target, "docs", "manual.txt")
    with open(changed, "w") as f:
        f.write("my own notes\n")
    status, _, err = run(e2e.INSTALLER, "--target", target, "--yes", "--overwrite=never", home=home)
    e2e.check(status == 0, "%s: never (%s)" % (case, err))
    status, _, _ = run(e2e.INSTALLER, "--uninstall", target, "--yes", home=home)
    e2e.check(status == 0, "%s: uninstall (%d)" % (case, status))
    left = sorted(os.path.relpath(os.path.join(t, n), target) for t, _, ns in os.walk(target) for n in ns)
    e2e.check(left == ["docs/manual.txt"], "%s: only the user's file is left (%s)" % (case, left))
    home.cleanup()


def relative_targets_are_recorded():
    """A target named from the current directory ("." itself, or with "./"
    and a last separator) records what it installed like any other, so the
    uninstall takes it all away again."""
    for spelling in (".", "./inst/", "inst//sub"):
        case = "target %s" % spelling
        home = e2e.UserHome("relative-target")
        here = os.path.join(home.root, "here")
        os.makedirs(here)
        status, _, err = run(e2e.INSTALLER, "--target", spelling, "--yes", home=home, cwd=here)
        target = os.path.normpath(os.path.join(here, spelling))
        e2e.check(status == 0, "%s: install (%s)" % (case, err))
        e2e.check_installed(case, target)
        status, out, _ = run(e2e.INSTALLER, "--uninstall", spelling, "--yes", home=home, cwd=here)
        e2e.check(status == 0, "%s: uninstall (%d: %s)" % (case, status, out[-500:]))
        left = [os.path.relpath(os.path.join(t, n), here) for t, _, ns in os.walk(here) for n in ns]
        e2e.check(left == [], "%s: nothing left (%s)" % (case, left[:5]))
        home.cleanup()


def damaged_installer_takes_nothing_beside():
    """An installer whose own payload is damaged or cut short fails as
    damaged: the vexlor.tar beside it (someone else's files and library) is
    neither installed, checked nor listed in its place."""
    import struct
    with open(e2e.INSTALLER, "rb") as f:
        whole = f.read()
    image = os.path.getsize(e2e.SETUP)
    flipped = bytearray(whole)
    flipped[image] ^= 0xFF
    moved = bytearray(whole)
    struct.pack_into("<Q", moved, 40, len(whole) + 4096)
    # The section table's offset moved by as much as the payload's first
    # member is long: the image would seem to end on the second member.
    onto_second = bytearray(whole)
    second = whole.find(b"RIRAZO DATA FILE!!", image + 1) - image
    struct.pack_into("<Q", onto_second, 40, struct.unpack_from("<Q", whole, 40)[0] + second)
    cases = [("first payload byte changed", bytes(flipped)),
             ("cut after the program", whole[:image + 10]),
             ("section table past the end", bytes(moved)),
             ("section table moved onto the second member", bytes(onto_second))]
    for name, data in cases:
        case = "damaged installer, " + name
        home = e2e.UserHome("damaged-beside")
        folder = os.path.join(home.root, "dl")
        os.makedirs(folder)
        foreign = os.path.join(home.root, "foreign")
        os.makedirs(foreign)
        with open(os.path.join(foreign, "OTHER.TXT"), "w") as f:
            f.write("not the product\n")
        subprocess.run(["tar", "cf", os.path.join(folder, "vexlor.tar"), "OTHER.TXT"], cwd=foreign,
                       check=True)
        program = os.path.join(folder, "setup")
        with open(program, "wb") as f:
            f.write(data)
        os.chmod(program, 0o755)
        target = os.path.join(home.root, "inst")
        status, out, _ = run(program, "--target", target, "--yes", home=home)
        e2e.check(status != 0 and e2e.NOT_COMPLETE in out,
                  "%s: install fails (%d: %s)" % (case, status, out[-200:]))
        e2e.check(not os.path.exists(os.path.join(target, "OTHER.TXT")),
                  "%s: the archive beside is not installed" % case)
        e2e.check_nothing_installed(case, home, target)
        status, out, _ = run(program, "--check", home=home)
        e2e.check(status != 0 and "The payload is damaged." in out,
                  "%s: --check says damaged (%d: %s)" % (case, status, out[-200:]))
        status, out, _ = run(program, "--list", home=home)
        e2e.check(status != 0 and "OTHER.TXT" not in out, "%s: --list fails (%d)" % (case, status))
        home.cleanup()


def entry_names_where_the_files_went():
    """The desktop entry names the directory the files were installed in, as
    the system resolves the target: ".." after a link leads beside the
    link's target, not back beside the link."""
    for spelling, installed in (("lnk/../y", "far/y"), ("./z/", "here/z")):
        case = "entry for target %s" % spelling
        home = e2e.UserHome("entry-target")
        here = os.path.join(home.root, "here")
        os.makedirs(here)
        os.makedirs(os.path.join(home.root, "far", "deep"))
        os.symlink("../far/deep", os.path.join(here, "lnk"))
        status, _, err = run(e2e.INSTALLER, "--target", spelling, "--yes", home=home, cwd=here)
        e2e.check(status == 0, "%s: install (%s)" % (case, err))
        target = os.path.join(home.root, installed)
        e2e.check_installed(case, target)
        e2e.check_shortcut_and_registration(case, home, target)
        e2e.check_entry_starts_program(case, home)
        home.cleanup()


def acme_installer(home, case):
    """An installer of the product Acme: 300 small files in bin/. Its path,
    or None (a failed check) when it could not be made."""
    product = os.path.join(home.root, "product")
    os.makedirs(os.path.join(product, "bin"))
    for i in range(300):
        with open(os.path.join(product, "bin", "file%03d.txt" % i), "w") as f:
            f.write("%d\n" % i)
    archive = os.path.join(home.root, "p.rz")
    installer = os.path.join(home.root, "inst")
    made = subprocess.run([QXENG, "a", "-q", archive, "bin"], cwd=product, capture_output=True)
    made_sfx = subprocess.run([QXENG, "sfx", "--name", "Acme", "--shortcut", "bin/file000.txt", e2e.SETUP,
                               archive, installer], capture_output=True)
    ok = e2e.check(made.returncode == 0 and made_sfx.returncode == 0, "%s: installer made" % case)
    return installer if ok else None


def lost_record_is_not_complete():
    """The install record that does not fit on the disk (a file size limit
    that the product's files keep to and the record does not) is reported
    with the system's reason and the installation is not complete: an
    installation nothing can uninstall is no success. Once when the files'
    record is written, once when the shortcut and registration are added."""
    import resource
    import signal
    case = "lost record"
    home = e2e.UserHome("lost-record")
    installer = acme_installer(home, case)
    if not installer:
        return
    status, _, err = run(installer, "--target", os.path.join(home.root, "whole"), "--yes", home=home)
    e2e.check(status == 0, "%s: install without a limit (%s)" % (case, err))
    whole = os.path.getsize(os.path.join(home.root, "whole", RECORD))
    for when, limit in (("with the files", 1024), ("with the shortcut", whole - 1)):
        user = e2e.UserHome("lost-record")
        target = os.path.join(user.root, "t")

        def small_disk(limit=limit):
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        r = subprocess.run([installer, "--target", target, "--yes"], env=user.env(), capture_output=True,
                           text=True, errors="replace", timeout=DEADLINE, stdin=subprocess.DEVNULL,
                           preexec_fn=small_disk)
        name = "%s, %s" % (case, when)
        e2e.check(r.returncode == 1, "%s: exit status 1 (got %d)" % (name, r.returncode))
        e2e.check("of Acme did not complete!" in r.stdout and "of Acme is complete!" not in r.stdout,
                  "%s: not complete (%s)" % (name, r.stdout[-300:]))
        said = "Cannot save the install record %s: %s" % (os.path.join(target, RECORD), os.strerror(27))
        e2e.check(said in r.stdout, "%s: the reason is shown" % name)
        e2e.check(os.path.isfile(os.path.join(target, "bin", "file299.txt")), "%s: the files fit" % name)
        user.cleanup()
    home.cleanup()


def desktop_entries_of_others_stay():
    """The entry of the product's name is replaced and removed only when an
    installation made it: the user's own file of that name stays through an
    install and its uninstall, and a later installation's entry stays when
    an earlier one is uninstalled."""
    case = "others' entries"
    home = e2e.UserHome("others-entries")
    first = os.path.join(home.root, "first")
    second = os.path.join(home.root, "second")
    entry = home.entry_path()
    os.makedirs(os.path.dirname(entry))
    mine = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/true\n"

    def entry_text():
        with open(entry) as f:
            return f.read()

    def write_mine():
        with open(entry, "w") as f:
            f.write(mine)

    write_mine()
    status, _, err = run(e2e.INSTALLER, "--target", first, "--yes", home=home)
    e2e.check(status == 0, "%s: install beside the user's entry (%d: %s)" % (case, status, err))
    e2e.check(entry_text() == mine, "%s: the user's entry is not replaced" % case)
    status, _, _ = run(e2e.INSTALLER, "--uninstall", first, "--yes", home=home)
    e2e.check(os.path.isfile(entry) and entry_text() == mine, "%s: nor removed by the uninstall" % case)

    # Two installations: the second takes over the shortcut, and the first
    # one's uninstall leaves it to the second.
    if os.path.lexists(entry):
        os.remove(entry)
    for target in (first, second):
        status, _, err = run(e2e.INSTALLER, "--target", target, "--yes", home=home)
        e2e.check(status == 0, "%s: install into %s (%s)" % (case, target, err))
    e2e.check(os.path.isfile(entry) and ("Path=%s\n" % second) in entry_text(),
              "%s: the entry starts the second installation" % case)
    run(e2e.INSTALLER, "--uninstall", first, "--yes", home=home)
    e2e.check(os.path.isfile(entry) and ("Path=%s\n" % second) in entry_text(),
              "%s: the first one's uninstall leaves the second's entry" % case)
    # The user puts an entry of their own in its place: it is theirs now.
    write_mine()
    run(e2e.INSTALLER, "--uninstall", second, "--yes", home=home)
    e2e.check(os.path.isfile(entry) and entry_text() == mine,
              "%s: an entry the user put in its place stays" % case)
    if os.path.lexists(entry):
        os.remove(entry)
    run(e2e.INSTALLER, "--target", second, "--yes", home=home)
    run(e2e.INSTALLER, "--uninstall", second, "--yes", home=home)
    e2e.check(not os.path.exists(entry), "%s: the installation's own entry goes with it" % case)
    home.cleanup()


def interrupt_keeps_the_record():
    """An installation interrupted (here while it asks whether to replace a
    file of the user's) ends by the signal, and what it placed until then
    is recorded: its uninstall takes those files away and leaves the
    user's."""
    import signal
    case = "interrupt"
    home = e2e.UserHome("interrupt")
    installer = acme_installer(home, case)
    if not installer:
        return
    target = os.path.join(home.root, "t")
    mine = os.path.join(target, "bin", "file150.txt")
    os.makedirs(os.path.dirname(mine))
    with open(mine, "w") as f:
        f.write("mine\n")
    term = tty.Terminal(installer, home.env(), args=["--target", target])
    term.expect(tty.YES_NO)
    term.proc.send_signal(signal.SIGINT)
    status = term.wait()
    e2e.check(status == -signal.SIGINT, "%s: ended by the signal (%s)" % (case, status))
    with open(mine) as f:
        e2e.check(f.read() == "mine\n", "%s: the user's file is left" % case)
    record = os.path.join(target, RECORD)
    if not e2e.check(os.path.isfile(record), "%s: the record is kept" % case):
        return
    with open(record) as f:
        recorded = f.read()
    placed = sorted(n for n in os.listdir(os.path.join(target, "bin")) if n != "file150.txt")
    e2e.check(placed and all(("bin/%s\n" % n) in recorded for n in placed),
              "%s: every file placed is recorded (%d placed)" % (case, len(placed)))
    e2e.check("file150.txt" not in recorded, "%s: the user's file is not" % case)
    status, _, _ = run(installer, "--uninstall", target, "--yes", home=home)
    left = sorted(os.path.relpath(os.path.join(t, n), target) for t, _, names in os.walk(target) for n in names)
    e2e.check(left == ["bin/file150.txt"], "%s: the uninstall leaves only the user's file (%s)" % (case, left))
    home.cleanup()


def record_never_written_through_a_link():
    """A link planted at a name the record could be written under first
    leads nowhere: the record is made under a fresh name."""
    case = "record through a link"
    home = e2e.UserHome("record-link")
    target = os.path.join(home.root, "inst")
    os.makedirs(target)
    victim = os.path.join(home.root, "victim")
    with open(victim, "w") as f:
        f.write("precious\n")
    os.symlink(victim, os.path.join(target, RECORD + ".new"))
    status, _, err = run(e2e.INSTALLER, "--target", target, "--yes", home=home)
    e2e.check(status == 0, "%s: install (%d: %s)" % (case, status, err))
    with open(victim) as f:
        e2e.check(f.read() == "precious\n", "%s: the file the link leads to is untouched" % case)
    e2e.check(os.path.isfile(os.path.join(target, RECORD)) and not os.path.islink(os.path.join(target, RECORD)),
              "%s: the record is a file of its own" % case)
    home.cleanup()


def main():
    e2e.skip_unless_installer()
    unattended_install_and_uninstall()
    kept_file_stays_the_users()
    relative_targets_are_recorded()
    tampered_record_stays_inside()
    uninstall_asks_at_the_terminal()
    listing_check_and_extract()
    damaged_header_is_final()
    tilde_at_the_terminal()
    own_product()
    damaged_installer_takes_nothing_beside()
    entry_names_where_the_files_went()
    lost_record_is_not_complete()
    desktop_entries_of_others_stay()
    interrupt_keeps_the_record()
    record_never_written_through_a_link()
    e2e.finish()


if __name__ == "__main__":
    main()
