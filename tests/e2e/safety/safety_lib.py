"""What the safety tests share: a scratch directory with its own temporary
directory, running the built qxeng, and snapshots of files to compare."""
import hashlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "extract"))
import rirazo_fixture as rz  # noqa: E402,F401

QXENG = os.path.join(os.environ["QX_BIN"], "qxeng")


def qx(args, cwd, stdin=b"", env=None, **kw):
    return subprocess.run([QXENG] + list(args), cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=60, **kw)


def text(r):
    return (r.stdout + r.stderr).decode("latin-1")


def snapshot(path):
    """(bytes digest, size, mtime) of a file, or None when there is none."""
    if not os.path.lexists(path):
        return None
    st = os.lstat(path)
    if os.path.islink(path):
        return ("link", os.readlink(path))
    with open(path, "rb") as f:
        return (hashlib.sha256(f.read()).hexdigest(), st.st_size, st.st_mtime_ns)


def tree(top):
    out = set()
    for d, dirs, files in os.walk(top):
        for n in dirs + files:
            out.add(os.path.relpath(os.path.join(d, n), top))
    return out


def write(path, data, mtime=None):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mtime is not None:
        os.utime(path, (mtime, mtime))
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def file_size_limit(limit):
    """What a child runs before qxeng: no file it writes may pass limit
    bytes, and a write past it fails (EFBIG) instead of ending the run."""
    def apply():
        import resource
        import signal
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply
