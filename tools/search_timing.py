#!/usr/bin/env python3
"""Times tesselo-cli search over 30,000 chants: the Graduale of ../shared/data repeated.

The chant file is the one the corpus benchmark writes (LoadGraduale30000, run here once
into a temporary folder). Each round runs the search of a 10-neume pattern from the
command line, loading included, and the script prints the wall time and the peak resident
memory of each round and their medians (MB of 10^6 bytes).

    tools/search_timing.py [--build build/rel] [--rounds 5] [--pattern NAMES] [--cutoff N]
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
PATTERN = "punctum,clivis,pes,torculus,punctum,clivis,punctum,pes,clivis,punctum"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build" / "rel"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pattern", default=PATTERN)
    parser.add_argument("--cutoff", type=int, default=None)
    args = parser.parse_args()
    bin_dir = pathlib.Path(args.build) / "bin"
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([str(bin_dir / "corpus_bench"), "--benchmark_filter=LoadGraduale30000",
                        "--benchmark_min_time=0.01"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env={**os.environ, "TMPDIR": work})
        chants = pathlib.Path(work) / "tesselo_bench_graduale.cht"
        if not chants.is_file():
            sys.exit("no chant file: ../shared/data is absent")
        command = ["/usr/bin/time", "-f", "%e %M", str(bin_dir / "tesselo-cli"), "search",
                   "--quiet", "--pattern", args.pattern]
        if args.cutoff is not None:
            command += ["--cutoff", str(args.cutoff)]
        command.append(str(chants))
        print(f"{chants.stat().st_size / 1e6:.0f} MB of chants; pattern {args.pattern}")
        walls, peaks = [], []
        for _ in range(args.rounds):
            done = subprocess.run(command, capture_output=True, text=True, check=True)
            wall, kilobytes = done.stderr.strip().splitlines()[-1].split()
            matched = sum(1 for line in done.stdout.splitlines() if line.startswith("Chant "))
            walls.append(float(wall))
            peaks.append(int(kilobytes) * 1024 / 1e6)  # time reports KiB
            print(f"  {walls[-1]:.2f} s, peak {peaks[-1]:.0f} MB, {matched} chants with matches")
        print(f"median {statistics.median(walls):.2f} s, peak {statistics.median(peaks):.0f} MB")


if __name__ == "__main__":
    main()
