"""The work of scripts/include-check: each file compiled alone with its target's flags."""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

build_dir, files = sys.argv[1], sys.argv[2:]
root = os.getcwd()
entries = json.load(open(os.path.join(build_dir, "compile_commands.json")))

def flags_of(command):
    """The compiler and its flags without the object, the input and the precompiled header."""
    words, out, skip = shlex.split(command), [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c", "-include"):
            skip = True
        elif word != "-Winvalid-pch":
            out.append(word)
    return out

# Which target compiles which source: a batch names its sources, a file of its own is itself.
# A header in a folder of shared helpers may be meant for a wider target than the folder's
# own: it is tried once more with the flags of the target that sees the most folders.
by_source, by_folder, widest = {}, {}, []
for entry in entries:
    flags = flags_of(entry["command"])
    if sum(w.startswith("-I") for w in flags) > sum(w.startswith("-I") for w in widest):
        widest = flags
    batch = entry["file"]
    sources = [batch]
    if "/Unity/" in batch and os.path.exists(batch):
        sources = re.findall(r'#include "([^"]+)"', open(batch).read())
    for source in sources:
        source = os.path.realpath(source)
        by_source.setdefault(source, flags)
        by_folder.setdefault(os.path.dirname(source), flags)

def check(path):
    full = os.path.realpath(path)
    if not os.path.exists(full) or full.startswith(os.path.realpath(build_dir)):
        return None
    flags = by_source.get(full) or by_folder.get(os.path.dirname(full))
    if flags is None:
        return None  # not part of the build (a tool's script, a peer's fixture)
    extra = ["-fsyntax-only"]
    if full.endswith(".h"):
        extra += ["-x", "c++", "-Wno-pragma-once-outside-header"]
    def compile_with(these):
        return subprocess.run(these + extra + [full], cwd=os.path.join(root, build_dir),
                              capture_output=True, text=True)
    run = compile_with(flags)
    if run.returncode != 0 and full.endswith(".h") and "No such file or directory" in run.stderr:
        run = compile_with(widest)
    return (path, run.returncode, run.stderr)

# As many compilers as the cores this run may use (taskset, a container's share), as nproc counts.
jobs = int(os.environ.get("MERVALO_INCLUDE_CHECK_JOBS", len(os.sched_getaffinity(0)) or 2))
failed, checked = [], 0
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for result in pool.map(check, files):
        if result is None:
            continue
        checked += 1
        if result[1] != 0:
            failed.append(result)
for path, _, errors in failed:
    first = "\n".join([line for line in errors.splitlines() if "error" in line][:3])
    print(f"include-check: {path} does not build on its own:\n{first}", file=sys.stderr)
print(f"include-check: {checked} file(s) compiled alone, {len(failed)} failed", file=sys.stderr)
sys.exit(1 if failed else 0)
