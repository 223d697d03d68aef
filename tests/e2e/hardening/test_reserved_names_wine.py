"""Under Wine, qxeng.exe passes over members named for Windows devices (CON,
aux.txt, COM1, names ending in a dot) by name, goes on with the rest, and
says so in its exit status. Skipped without Wine or the Windows build."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "extract"))
import rirazo_fixture as rz  # noqa: E402

WIN_BUILD = os.environ.get("QX_WIN_BUILD") or os.path.join(os.environ.get("QX_SOURCE", ""), "build-win")
QXENG = os.path.join(WIN_BUILD, "bin", "qxeng.exe")
wine = shutil.which("wine") or shutil.which("wine64")
if not wine or not os.path.exists(QXENG):
    print("SKIPPED: wine or %s missing" % QXENG)
    sys.exit(0)

root = tempfile.mkdtemp(prefix="qx-wine-names-")
env = dict(os.environ, WINEPREFIX=os.path.join(root, "prefix"), WINEDEBUG="-all",
           WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
env.pop("DISPLAY", None)
try:
    names = ["ok1.txt", "CON", "aux.txt", "COM1", "dir/lpt3.log", "name.", "good2.txt"]
    archive = os.path.join(root, "res.rz")
    with open(archive, "wb") as f:
        f.write(rz.archive([rz.member(n, ("member %s\n" % n).encode()) for n in names]))
    r = subprocess.run([wine, QXENG, "x", "res.rz", "out"], cwd=root, env=env, timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = (r.stdout + r.stderr).decode("latin-1")
    failures = []
    if r.returncode != 1:
        failures.append("exit status %d" % r.returncode)
    for n in ("CON", "aux.txt", "COM1", "lpt3.log", "name."):
        if 'Windows reserves the name "%s"' % n not in out:
            failures.append("%s not refused by name" % n)
    for n in ("ok1.txt", "good2.txt"):
        p = os.path.join(root, "out", n)
        if not os.path.exists(p) or open(p, "rb").read() != ("member %s\n" % n).encode():
            failures.append("%s not extracted" % n)
    if failures:
        print("FAIL: " + "; ".join(failures) + "\n" + out)
        sys.exit(1)
    print("reserved names refused under Wine")
finally:
    subprocess.run(["wineserver", "-k"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(root, ignore_errors=True)
