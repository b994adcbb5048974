#!/usr/bin/env python3
"""Times analyze in shards against one run on the Graduale of ../shared/data.

For every metric and unit: one `analyze --json`; the first comparison as one shard
(`--shard 1/1`) and as K shards, each on one thread; and `merge --json` of the K parts.
Prints the CPU seconds of the whole comparison in one shard and in K (the shards'
total work), the merge's wall time, CPU time and peak resident memory beside those of
the single run, and whether the merge printed the same bytes as the single run. The
comparison's own time (its phase) is given apart from the CPU time of the processes,
which includes reading the files in each shard.

    tools/shard_benchmark.py [--cli build/rel/bin/tesselo-cli] [--shards 8]
                             [--metrics subsequences,align-all,free-end]
                             [--units chant,verse,phrase] [--threads 0] [--chants N]
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
GRADUALE = ROOT.parent / "shared" / "data" / "gregobase" / "graduale-romanum-1961"


def timed(command, env, out):
    """Runs a command; returns (wall s, CPU s of the process, peak RSS in MB, seconds of
    its comparison phase)."""
    start = time.monotonic()
    with open(out, "wb") as sink:
        process = subprocess.Popen(command, env=env, stdout=sink, stderr=subprocess.PIPE)
        stderr = process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed: {stderr.decode(errors='replace')}")
    comparison = 0.0
    for line in stderr.decode(errors="replace").splitlines():
        parts = line.split("\t")
        if len(parts) >= 3 and parts[0] == "phase" and parts[1] == "comparison":
            comparison = float(parts[2].split()[0])
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, comparison


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=str(ROOT / "build" / "rel" / "bin" / "tesselo-cli"))
    parser.add_argument("--shards", type=int, default=8)
    parser.add_argument("--metrics", default="subsequences,align-all,free-end")
    parser.add_argument("--units", default="chant,verse,phrase")
    parser.add_argument("--threads", default="0", help="of the single run and the merge")
    parser.add_argument("--chants", type=int, default=0, help="the first N chants only")
    args = parser.parse_args()
    if not GRADUALE.is_dir():
        sys.exit(f"{GRADUALE} is absent")

    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        chants = work / "graduale.cht"
        subprocess.run([args.cli, "import-gabc", *sorted(map(str, GRADUALE.glob("*.gabc"))),
                        "-o", str(chants)], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        env = dict(os.environ, HOME=str(work))
        selection = (["--chants", ",".join(str(c) for c in range(1, args.chants + 1))]
                     if args.chants else [])
        k = args.shards
        print("\t".join(["metric", "units", "pairs 1 shard s", f"pairs {k} shards s", "ratio",
                         "1 shard CPU s", f"{k} shards CPU s",
                         "single wall s", "single CPU s", "single MB", "merge wall s",
                         "merge CPU s", "merge MB", "parts MB", "same bytes"]))
        for metric in args.metrics.split(","):
            for units in args.units.split(","):
                options = ["--metric", metric, "--units", units, *selection, str(chants)]
                single = timed([args.cli, "analyze", "--json", "--threads", args.threads,
                                *options], env, work / "single.json")
                whole = timed([args.cli, "analyze", "--phase-times", "--shard", "1/1",
                               "--threads", "1",
                               "--out", str(work / "whole.tpart"), *options], env, os.devnull)
                parts = [work / f"part-{s}.tpart" for s in range(1, k + 1)]
                shard_cpu = 0.0
                shard_pairs = 0.0
                for s, part in enumerate(parts, 1):
                    shard = timed([args.cli, "analyze", "--phase-times", "--shard", f"{s}/{k}",
                                   "--threads", "1", "--out", str(part), *options], env,
                                  os.devnull)
                    shard_cpu += shard[1]
                    shard_pairs += shard[3]
                merge = timed([args.cli, "merge", "--json", "--threads", args.threads,
                               *map(str, parts)], env, work / "merged.json")
                same = (work / "single.json").read_bytes() == (work / "merged.json").read_bytes()
                size = sum(p.stat().st_size for p in parts) / 2**20
                print("\t".join([metric, units, f"{whole[3]:.2f}", f"{shard_pairs:.2f}",
                                 f"{shard_pairs / max(whole[3], 1e-9):.3f}", f"{whole[1]:.2f}",
                                 f"{shard_cpu:.2f}", f"{single[0]:.2f}",
                                 f"{single[1]:.2f}", f"{single[2]:.0f}", f"{merge[0]:.2f}",
                                 f"{merge[1]:.2f}", f"{merge[2]:.0f}", f"{size:.1f}",
                                 "yes" if same else "NO"]), flush=True)


if __name__ == "__main__":
    main()
