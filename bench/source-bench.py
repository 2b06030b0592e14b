#!/usr/bin/env python3
"""Speed of `nsrun source` against single-angle runs made side by side.

  bench/source-bench.py [--bin BUILD/bin] [--data data] [--rounds 5] [--jobs J]

The case: 7Li(p,n) (ID 7) at 2.5 MeV, a target that stops the beam (--thick), 0.01 MeV spacing,
the 13 angles 0 to 180 degrees in 15-degree steps. Every round runs, one after the other:
`nsrun source` over the 13 angles (its contspec runs side by side, --jobs J, default the
processors), the
13 single-angle `nsrun contspec` runs of the same angles one after another, and one
single-angle run at 0 degrees. Prints the medians and the ratio source / (13 single-angle runs),
target <= 0.5 on a machine with 4 or more processors. Machines are shared and noisy: only ratios
of runs made side by side mean anything.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ANGLES = [15 * k for k in range(13)]
CASE = ['--id', '7', '--beam', '2.5', '--spacing', '0.01', '--thick']


def timed(args, cwd):
    t0 = time.perf_counter()
    r = subprocess.run(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    t = time.perf_counter() - t0
    if r.returncode != 0:
        sys.exit('failed: %s\n%s' % (' '.join(args), r.stderr.decode()))
    return t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', default=os.path.join(ROOT, 'build', 'bin'))
    ap.add_argument('--data', default=os.path.join(ROOT, 'data'))
    ap.add_argument('--rounds', type=int, default=5)
    ap.add_argument('--jobs', type=int, default=0)
    a = ap.parse_args()
    nsrun = os.path.join(a.bin, 'nsrun')
    common = ['--data', a.data, '--quiet']
    source, singles, one = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        for k in range(a.rounds):
            d = os.path.join(tmp, str(k))
            os.mkdir(d)
            source.append(timed([nsrun, 'source'] + CASE +
                                ['--angle-range', '0:180:15', '--out', 'source'] +
                                (['--jobs', str(a.jobs)] if a.jobs else []) + common, d))
            t = 0
            for ang in ANGLES:
                # 180 degrees itself is a centre-of-mass angle in contspec.
                t += timed([nsrun, 'contspec'] + CASE +
                           ['--angle', '179.9998' if ang == 180 else str(ang),
                            '--out', 'single-%d' % ang] + common, d)
            singles.append(t)
            one.append(timed([nsrun, 'contspec'] + CASE + ['--angle', '0', '--out', 'one'] + common, d))
    ms = statistics.median(source)
    m13 = statistics.median(singles)
    m1 = statistics.median(one)
    print('processors: %d, jobs: %s, rounds: %d' % (os.cpu_count(), a.jobs or 'all', a.rounds))
    print('nsrun source, 13 angles:         %8.3f s' % ms)
    print('13 single-angle runs in a row:   %8.3f s' % m13)
    print('one single-angle run (0 deg):    %8.3f s' % m1)
    print('source / 13 single-angle runs:   %8.3f (target <= 0.5)' % (ms / m13))
    print('source / one single-angle run:   %8.3f' % (ms / m1))


if __name__ == '__main__':
    main()
