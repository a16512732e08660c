#!/usr/bin/env python3
"""The controls and readers at a small and a large size, side by side.

Runs the sweep's benchmarks (Google Benchmark, JSON output) and prints one
line per control and reader operation: its cost at the smallest size, at
the largest, and the ratio of the two, against the target of 2x (O(1) or
O(log n) per operation, O(visible) per repaint, a constant cost per item
when building or loading). A benchmark's cost is its "per_op" or "per_item"
counter, else its time per iteration; where it reports "bytes_per_item",
a second line sets the memory per item of the two sizes side by side. A
reader that reports "heap_per_byte" (the memory it holds for what it read,
per byte of its input) gets a line of its own with the figure at both
sizes, against the target of 20x the input at each; so does one that
reports "peak_per_byte" (the most memory it held while reading, per byte of
its input: bench_readers, at 5 MB and 50 MB). The settings text is timed
through the host tool (`plavex settings write`), and its peak memory per
byte of the text is taken from the tool's own high-water mark at 5 MB and
50 MB of text, less that of a run on a tiny text.

A building or loading cost over the target is measured once more with the
C library keeping the memory it is given back (GLIBC_TUNABLES below), on a
line of its own: between the iterations of the large size the library
returns the freed memory to the system, and every iteration pays the
system's first touch of fresh pages again (a cost per byte, steep in a
virtual machine), which the small size, reusing its memory, never pays.
The second line sets what is left, the cost of the work, side by side.

    scripts/bench-sweep.py [BUILD_DIR]

Each program runs pinned to one core (taskset) when taskset is there:
CORE chooses it, by default the first of the cores this script may run on
(so that a run pinned by its caller, e.g. to 6,7, stays there).
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
CORE = os.environ.get("CORE", str(min(os.sched_getaffinity(0))))
TARGET = 2.0
# Memory a reader holds per byte it read.
MEMORY_TARGET = 20.0
# Freed memory stays in the process: no trimming of the heap's top, no
# padding, blocks up to 32 MiB from the heap instead of their own mappings.
KEEP_MEMORY = ("glibc.malloc.trim_threshold=4000000000:glibc.malloc.top_pad=0:"
               "glibc.malloc.mmap_threshold=33554432")

# Program and benchmark filter; what each line is called comes from the
# benchmark's name.
SWEEP = [
    ("bench_controls", "."),
    ("bench_listview", "BM_PaintVirtualListView"),
    ("bench_virtualtree", "BM_PaintVirtualTree"),
    ("bench_grids", "BM_GridPaint|BM_GridPageDown"),
    ("bench_memds", "BM_MemDeleteFromFront"),
    ("bench_mgrid", "BM_MgSettingsApply"),
    ("bench_classes", "BM_ComponentStreamRead"),
    ("bench_parameters", "BM_SettingsBlob"),
    ("bench_codeedit", "BM_LongLine"),
    ("bench_script_parser", "BM_CollectorMemory"),
    ("bench_styles", "."),
    ("bench_xml", "BM_XmlOrders"),
    ("bench_csv", "BM_StatementCSVLines"),
    ("bench_statement", "BM_StatementLongValue"),
    ("bench_datatree", "BM_DataTreeLoadNodes"),
    ("bench_readers", "."),
]


def pinned(command):
    return ["taskset", "-c", CORE] + command if shutil.which("taskset") else command


def run(program, pattern, env=None):
    path = os.path.join(BUILD, "benchmarks", program)
    if not os.access(path, os.X_OK):
        sys.exit(f"no {path}: build the target {program} first")
    # The JSON goes to a file of its own: some programs print their own
    # report on the console whatever format is asked for.
    with tempfile.TemporaryDirectory() as work:
        report = os.path.join(work, "report.json")
        command = pinned([path, f"--benchmark_filter={pattern}", f"--benchmark_out={report}",
                          "--benchmark_out_format=json"])
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        with open(report) as f:
            return json.load(f)["benchmarks"]


def cost(bench):
    for counter in ("per_op", "per_item"):
        if counter in bench:
            return bench[counter], counter
    seconds = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench.get("time_unit", "ns")]
    return bench["real_time"] * seconds, "per_op"


def group(benchmarks):
    """{(name, other args): {size: bench}} with the first number as the size."""
    groups = {}
    for b in benchmarks:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        parts = b["name"].split("/")
        numbers = [i for i, p in enumerate(parts) if re.fullmatch(r"\d+", p)]
        if not numbers:
            continue
        size = int(parts[numbers[0]])
        key = "/".join(p if i != numbers[0] else "N" for i, p in enumerate(parts))
        groups.setdefault(key, {})[size] = b
    return groups


def human(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def settings_text_lines(tool):
    """Seconds per key of `plavex settings write` at 1,000 and 1,000,000 keys."""
    costs = {}
    with tempfile.TemporaryDirectory() as work:
        for keys in (1000, 1000000):
            text = os.path.join(work, "settings.txt")
            with open(text, "w") as f:
                for i in range(keys):
                    f.write(f"Key{i}:integer={i}\n")
            best = None
            for _ in range(3):
                start = time.perf_counter()
                subprocess.run(pinned([tool, "settings", "write", text, os.path.join(work, "blob")]),
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                took = time.perf_counter() - start
                best = took if best is None else min(best, took)
            costs[keys] = best / keys
    return costs


def settings_text_peak(tool):
    """Peak memory per byte of `plavex settings write` at 5 MB and 50 MB of text."""
    def peak_kb(text, work):
        process = subprocess.Popen(pinned([tool, "settings", "write", text, os.path.join(work, "blob")]),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        if status != 0:
            sys.exit(f"{tool} settings write failed")
        return usage.ru_maxrss

    peaks = {}
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "settings.txt")
        with open(text, "w") as f:
            f.write("Key0:integer=0\n")
        base = peak_kb(text, work)
        for mb in (5, 50):
            with open(text, "w") as f:
                i = 0
                while f.tell() < mb << 20:
                    f.write(f"Key{i}:string=/home/banka/vypisy/{i}\n")
                    i += 1
            size = os.path.getsize(text)
            peaks[mb] = max(peak_kb(text, work) - base, 0) * 1024 / size
    return peaks


def main():
    lines = []
    for program, pattern in SWEEP:
        for key, sizes in sorted(group(run(program, pattern)).items()):
            if len(sizes) < 2:
                continue
            small, large = (1000 if 1000 in sizes else min(sizes)), max(sizes)
            (a, kind), (b, _) = cost(sizes[small]), cost(sizes[large])
            lines.append((key, kind.replace("_", " "), small, large, a, b))
            if kind == "per_item" and b / a > TARGET:
                names = "|".join(re.escape(sizes[n]["name"]) for n in (small, large))
                kept = group(run(program, f"^({names})$", dict(os.environ, GLIBC_TUNABLES=KEEP_MEMORY)))
                if key in kept and small in kept[key] and large in kept[key]:
                    (ka, _), (kb, _) = cost(kept[key][small]), cost(kept[key][large])
                    lines.append((key, "memory kept", small, large, ka, kb))
            if "bytes_per_item" in sizes[small] and sizes[small]["bytes_per_item"] > 0:
                ma, mb = sizes[small]["bytes_per_item"], sizes[large]["bytes_per_item"]
                lines.append((key, "memory/item", small, large, ma, mb))
            for counter in ("heap_per_byte", "peak_per_byte"):
                if counter in sizes[small]:
                    ma, mb = sizes[small][counter], sizes[large][counter]
                    lines.append((key, "memory/byte", small, large, ma, mb))
    tool = os.path.join(BUILD, "plavex")
    if os.access(tool, os.X_OK):
        c = settings_text_lines(tool)
        lines.append(("plavex settings write", "per item", 1000, 1000000, c[1000], c[1000000]))
        p = settings_text_peak(tool)
        lines.append(("plavex settings write (peak)", "memory/byte", 5, 50, p[5], p[50]))
    print(f"{'control or reader':44} {'cost':11} {'small':>12} {'large':>12} {'ratio':>7}  sizes")
    for key, kind, small, large, a, b in lines:
        if kind == "memory/byte":
            # Each size against the input, not the sizes against each other.
            worst = max(a, b)
            verdict = "met" if worst <= MEMORY_TARGET else "NOT MET"
            print(f"{key:44} {kind:11} {a:11.1f}x {b:11.1f}x {worst:6.2f}x  {small:,} / {large:,}  "
                  f"{verdict} (target {MEMORY_TARGET:g}x the input)")
            continue
        ratio = b / a if a > 0 else float("inf")
        verdict = "met" if ratio <= TARGET else "NOT MET"
        if kind == "memory/item":
            shown = (f"{a:.0f} B", f"{b:.0f} B")
        else:
            shown = (human(a), human(b))
        print(f"{key:44} {kind:11} {shown[0]:>12} {shown[1]:>12} {ratio:6.2f}x  {small:,} / {large:,}  {verdict}")


if __name__ == "__main__":
    main()
