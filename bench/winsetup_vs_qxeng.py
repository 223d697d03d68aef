#!/usr/bin/env python3
"""The Windows setup program's large install under Wine, against qxeng.exe x
of the same archive: a product of 3,402 files (the sample product and a tree
of generated text and binary files) is installed through the dialogs (the
progress window with its log and bar, as a user sees it) and unattended
(/S /D=), and unpacked by qxeng.exe x. Prints the times and their ratios;
asserts nothing.

Usage: bench/winsetup_vs_qxeng.py [BUILD [BUILD_WIN]]
(defaults: build and build-win of this checkout; needs Wine, Xvfb, xdotool)."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "winsetup"))
import wine_session  # noqa: E402
from wine_session import CAPTION  # noqa: E402

FILES = 3402
DEADLINE = 600
RUNS = 2


def make_product(root, sample):
    """The sample product plus generated files up to FILES in all."""
    shutil.copytree(sample, root)
    have = sum(len(names) for _, _, names in os.walk(root))
    rng = random.Random(3402)
    words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))))
             for _ in range(400)]
    for i in range(FILES - have):
        folder = os.path.join(root, "data", "part%02d" % (i // 120), "group%d" % (i % 7))
        os.makedirs(folder, exist_ok=True)
        if i % 9 == 0:
            data = bytes(rng.getrandbits(8) for _ in range(rng.randint(256, 4096)))
            name = "blob%04d.bin" % i
        else:
            text = " ".join(rng.choice(words) for _ in range(rng.randint(40, 1500)))
            data = text.encode()
            name = "file%04d.txt" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def timed(proc_or_fn):
    start = time.monotonic()
    result = proc_or_fn()
    return time.monotonic() - start, result


def windowed_install(session, program, target):
    """Seconds from Continue in the welcome dialog to the completion dialog,
    and the program's exit status."""
    proc = session.start(program, env={"VEXLOR_REGISTER_LOG": "C:\\bench-register.log"})
    _, wid, _ = session.wait_for(proc, [CAPTION])
    if wid is None:
        return None, proc.wait()
    session.type_text(wid, target)
    session.press(wid, "Return")
    start = time.monotonic()
    seen = {wid}
    end = start + DEADLINE
    done = None
    while time.monotonic() < end and done is None:
        for found, size in session.windows(CAPTION):
            if found in seen:
                continue
            seen.add(found)
            # The progress dialog comes first, then the completion dialog.
            if len(seen) >= 3:
                done = found
        if proc.poll() is not None:
            break
        if done is None:
            time.sleep(0.05)
    elapsed = time.monotonic() - start
    if done is not None:
        session.press(done, "Return")
    return elapsed, proc.wait(timeout=wine_session.STEP_DEADLINE)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build"))
    build_win = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(SOURCE, "build-win"))
    qxeng = os.path.join(build, "bin", "qxeng")
    setup_exe = os.path.join(build_win, "bin", "setup.exe")
    qxeng_exe = os.path.join(build_win, "bin", "qxeng.exe")
    sample = os.path.join(build_win, "setup", "sample", "stage", "product")
    small = os.path.join(build_win, "bin", "vexlor-setup.exe")
    for need in (qxeng, setup_exe, qxeng_exe, sample, small):
        if not os.path.exists(need):
            print("not built: " + need)
            return 1
    missing = wine_session.missing_tools()
    if missing:
        print("missing tools: " + ", ".join(missing))
        return 1

    work = tempfile.mkdtemp(prefix="bench-winsetup-")
    session = None
    try:
        product = os.path.join(work, "product")
        make_product(product, sample)
        archive = os.path.join(work, "big.rz")
        names = sorted(os.listdir(product))
        subprocess.run([qxeng, "a", archive, *names], cwd=product, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        installer = os.path.join(work, "big-setup.exe")
        subprocess.run([qxeng, "sfx", setup_exe, archive, installer], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        plain = sum(os.path.getsize(os.path.join(t, n)) for t, _, ns in os.walk(product) for n in ns)
        print("product: %d files, %.1f MB; archive %.1f MB" % (
            sum(len(ns) for _, _, ns in os.walk(product)), plain / 1e6, os.path.getsize(archive) / 1e6))

        session = wine_session.WineSession()
        for name, path in (("qxeng.exe", qxeng_exe), ("big.rz", archive), ("big-setup.exe", installer)):
            shutil.copy(path, session.host_path("C:\\" + name))
        # A first run of each program, so that Wine's start-up (the window
        # libraries of the setup program above all) is not in the figures.
        session.run("C:\\qxeng.exe", "--help")
        # What a desktop gives and the virtual display lacks: a window
        # manager (without one, Wine waits two seconds for each window it
        # hides to be withdrawn, so windows are left to Wine itself), and the
        # desktop's own processes kept running between programs (a program
        # that keeps a window open holds them).
        subprocess.run([session.wine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v",
                        "Managed", "/d", "N", "/f"], env=session.env, capture_output=True,
                       timeout=wine_session.STEP_DEADLINE)
        session.start("notepad")
        # The prefix's first program with windows, links and registry
        # entries starts slowly once (some ten seconds): a whole small
        # installation is made first.
        shutil.copy(small, session.host_path("C:\\small-setup.exe"))
        session.start("C:\\small-setup.exe", "--log", "C:\\warm.log", "/S",
                      "/D=C:\\warm").wait(DEADLINE)

        # The best of a few runs each: the machine may be shared.
        best = {}
        for run in range(RUNS):
            t, (status, _) = timed(lambda: session.run(
                "C:\\qxeng.exe", "x", "C:\\big.rz", "C:\\out-x%d" % run))
            print("qxeng.exe x:             %6.2f s (status %s)" % (t, status))
            best["x"] = min(best.get("x", t), t)
            t, status = timed(lambda: session.start(
                "C:\\big-setup.exe", "--log", "C:\\silent%d.log" % run, "/S",
                "/D=C:\\out-silent%d" % run).wait(DEADLINE))
            print("setup /S /D=:            %6.2f s (status %s)" % (t, status))
            best["silent"] = min(best.get("silent", t), t)
            t, status = windowed_install(session, "C:\\big-setup.exe", "C:\\out-window%d" % run)
            if t is None:
                print("setup with dialogs: the welcome dialog did not come (status %s)" % status)
                continue
            print("setup with dialogs:      %6.2f s (status %s)" % (t, status))
            best["window"] = min(best.get("window", t), t)
        print("best: qxeng.exe x %.2f s" % best["x"])
        for key, label in (("silent", "setup /S /D="), ("window", "setup with dialogs")):
            if key in best:
                print("best: %s %.2f s, %.2f x qxeng.exe x" % (label, best[key], best[key] / best["x"]))
        return 0
    finally:
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
