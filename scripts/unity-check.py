#!/usr/bin/env python3
"""Finds names that would clash when a target's sources share one batch.

Unity builds put a target's sources into batches of a few files each; which
files share a batch changes whenever a file is added. A file-local name
(anonymous namespace, `static`) that two sources of one target both define
compiles today and breaks the day the two land in one batch. This script
compiles each target's sources as a single translation unit, syntax only,
and lists every redefinition, so such names can be made unique at once.

    scripts/unity-check.py build [target ...]

Each target is one large compile; at most UNITY_CHECK_JOBS of them (2
unless set) run at once, so the check does not swamp a shared machine.

`build` is a configured unity build folder (it needs compile_commands.json,
which the project's CMakeLists.txt asks for).
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

CLASH = re.compile(r"redefinition|conflicting declaration|ambiguating new declaration|"
                   r"conflicts with a previous declaration|is ambiguous|"
                   r"typedef-name .* after|previous (definition|declaration)|previously")


def unity_targets(build):
    """Each target's first compile command and its batches, as the build compiles
    them (a folder may still hold batches of an earlier configuration)."""
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    targets = {}
    for entry in commands:
        m = re.search(r"CMakeFiles/([^/]+)\.dir/Unity/unity_(\d+)_cxx\.cxx$", entry["file"])
        if m:
            first, batches = targets.setdefault(m.group(1), (entry, []))
            batches.append((int(m.group(2)), entry["file"]))
    return {name: (entry, [f for _, f in sorted(set(batches))]) for name, (entry, batches) in targets.items()}


def syntax_command(entry, source):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MT", "-MF"):
            skip = True
            continue
        if a == "-c" or a == entry["file"] or a.endswith("ccache") or a.startswith("-MD"):
            continue
        out.append(a)
    return out + ["-fsyntax-only", "-fmax-errors=0", "-w", source]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, only = sys.argv[1], set(sys.argv[2:])
    limit = max(1, int(os.environ.get("UNITY_CHECK_JOBS", "2")))
    work = []
    for name, (entry, batches) in sorted(unity_targets(build).items()):
        if only and name not in only:
            continue
        folder = os.path.dirname(entry["file"])
        whole = os.path.join(folder, "unity_check_all.cxx")
        with open(whole, "w") as f:
            for batch in batches:
                f.write(open(batch).read())
        work.append((name, syntax_command(entry, whole), entry["directory"]))

    def check(item):
        name, command, directory = item
        done = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
        return name, done.stdout

    clashes = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=limit) as pool:
        results = list(pool.map(check, work))
    for name, output in results:
        lines = [l for l in output.splitlines() if CLASH.search(l)]
        clashes += sum(1 for l in lines if "error:" in l)
        for line in lines:
            print(f"{name}: {line}")
    print(f"{clashes} clash(es)")
    sys.exit(1 if clashes else 0)


if __name__ == "__main__":
    main()
