"""The sources keep the tree's one style (.clang-format at the top): a file
that drifts from it is named with the first line clang-format would change.
Passed over where clang-format is not installed."""
import os
import shutil
import subprocess
import sys

SOURCE = os.environ.get("QX_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    tool = shutil.which("clang-format")
    if not tool:
        print("SKIPPED: clang-format is not installed")
        return 0
    files = subprocess.run(["git", "-C", SOURCE, "ls-files", "*.cpp", "*.h"], capture_output=True, text=True)
    if files.returncode != 0:
        print("SKIPPED: not a git checkout")
        return 0
    paths = [os.path.join(SOURCE, p) for p in files.stdout.split()]
    bad = []
    for i in range(0, len(paths), 100):
        r = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + paths[i:i + 100],
                           capture_output=True, text=True)
        if r.returncode != 0:
            bad += sorted({line.split(":")[0] for line in r.stderr.splitlines() if "error:" in line})
    for path in bad:
        print("FAIL: %s is not in the tree's style (clang-format -i %s)" % (os.path.relpath(path, SOURCE), path))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
