#!/usr/bin/env python3
"""Speed of the four benchmark cases against their I/O floor and a Python yardstick.

  bench/run-bench.py [--bin BUILD/bin] [--data data] [--rounds 5] [--same-as OTHER/bin]

For every case: one run of the program to learn what it writes, then ROUNDS rounds that run the
program, its floor (bench/floor.c: the Legendre table opened and read once per energy, as the
tables are entered at every energy, and the same number of bytes written) and the Python script
bench/pyjob.py doing the same kinematics and Legendre job, one after the other. Prints the
medians and the ratios program/floor (target <= 10) and Python/program (target >= 8). Machines
are shared and noisy: only ratios of runs made side by side mean anything.

With --same-as, every case is first run with the programs of OTHER/bin as well (a build from
before a change) and every file the two runs write (screen and exit status included) is
compared byte for byte.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# name, program, answers, Legendre table, stopping-power table, energies (= table entries),
# nuclides (Z, A) of projectile, target, neutron, residual, Python job and its numbers.
CASES = [
    ('monoprod ID 1', 'monoprod', ['1', '2', '0.08,200', '181', '', '', '', ''], 'tpn.leg', None,
     200, [(1, 1), (1, 3), (0, 1), (2, 3)], ('mono', 2, 0.08, 200, 181)),
    ('monoprod ID 7', 'monoprod', ['7', '2', '0.08,200', '181', '', '', '', ''], 'lipn.leg', None,
     200, [(1, 1), (3, 7), (0, 1), (4, 7)], ('mono', 2, 0.08, 200, 181)),
    ('contspec ID 5', 'contspec', ['5', '4', '0.006,1000', '1', '0', ''], 'tdn.leg', 'tdn-t2.stp',
     1000, [(1, 2), (1, 3), (0, 1), (2, 4)], ('cont', 4, 0.006, 1000, 'tdn-t2.stp')),
    ('contspec ID 7', 'contspec', ['7', '5', '0.003,1000', '1', '0', ''], 'lipn.leg', 'lipn-li.stp',
     1000, [(1, 1), (3, 7), (0, 1), (4, 7)], ('cont', 5, 0.003, 1000, 'lipn-li.stp')),
]


def rest_energies(mass_tab):
    m = {}
    with open(mass_tab) as f:
        f.readline()
        for line in f:
            v = line.split()
            try:
                m[(int(v[0]), int(v[1]))] = float(v[3])
            except (IndexError, ValueError):  # a nuclide without a rest energy
                pass
    return m


def timed(cmd, cwd, stdin=None):
    t = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, input=stdin, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t


def run_once(program, work, keep, keys):
    """Everything one run writes: screen, exit status and the new files, by name."""
    r = subprocess.run([program], cwd=work, input=keys, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    written = {'screen': r.stdout, 'status': str(r.returncode).encode()}
    for f in set(os.listdir(work)) - keep:
        with open(os.path.join(work, f), 'rb') as fh:
            written[f] = fh.read()
    clean(work, keep)
    return written


def clean(work, keep):
    for f in os.listdir(work):
        if f not in keep:
            os.remove(os.path.join(work, f))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', default=os.path.join(ROOT, 'build', 'bin'))
    ap.add_argument('--data', default=os.path.join(ROOT, 'data'))
    ap.add_argument('--rounds', type=int, default=5)
    ap.add_argument('--same-as', help='compare every output with the programs of this directory')
    args = ap.parse_args()
    bindir = os.path.abspath(args.bin)

    tmp = tempfile.mkdtemp(prefix='bench-')
    floor = os.path.join(tmp, 'floor')
    subprocess.run(['cc', '-O2', '-o', floor, os.path.join(HERE, 'floor.c')], check=True)
    masses = rest_energies(os.path.join(args.data, 'mass.tab'))

    print('%-14s %9s %9s %7s %9s %8s' % ('case', 'program', 'floor', 'x floor', 'python',
                                          'py/prog'))
    ok = True
    for name, prog, answers, table, stp, reads, nuclides, job in CASES:
        work = os.path.join(tmp, prog + table)
        os.mkdir(work)
        for f in os.listdir(args.data):
            if f.endswith(('.leg', '.stp', '.tab')):
                shutil.copy2(os.path.join(args.data, f), work)  # times kept
        keep = set(os.listdir(work))
        keys = ('\n'.join(answers) + '\n').encode()
        # What the program writes: the floor writes as many bytes to the same files.
        written = run_once(os.path.join(bindir, prog), work, keep, keys)
        outputs = ['-:%d' % len(written['screen'])]
        for f, text in sorted(written.items()):
            if f not in ('screen', 'status'):
                outputs.append('%s:%d%s' % (f, len(text), ':r' if f == 'for001.dat' else ''))
        if args.same_as:
            other = run_once(os.path.join(os.path.abspath(args.same_as), prog), work, keep, keys)
            if other != written:
                ok = False
                names = set(other) | set(written)
                differ = sorted(f for f in names if other.get(f) != written.get(f))
                print('%-14s outputs DIFFER from %s: %s' % (name, args.same_as, ' '.join(differ)))
            else:
                print('%-14s outputs identical to %s (%s)' % (name, args.same_as,
                                                          ' '.join(sorted(written))))
        m = [masses[z_a] for z_a in nuclides]
        q = m[0] + m[1] - m[2] - m[3]
        mode, e0, step, n, extra = job
        py = [sys.executable, os.path.join(HERE, 'pyjob.py'), mode, table, repr(q), repr(e0),
              repr(step), str(n), str(extra)] + [repr(x) for x in m]
        t_prog, t_floor, t_py = [], [], []
        for _ in range(args.rounds):
            t_prog.append(timed([os.path.join(bindir, prog)], work, keys))
            clean(work, keep)
            t_floor.append(timed([floor, table, str(reads)] + outputs, work))
            clean(work, keep)
            t_py.append(timed(py, work))
            clean(work, keep)
        p, fl, pyt = (statistics.median(t) for t in (t_prog, t_floor, t_py))
        ok = ok and p <= 10 * fl and pyt >= 8 * p
        print('%-14s %8.4fs %8.4fs %7.1f %8.3fs %8.1f' % (name, p, fl, p / fl, pyt, pyt / p))
    shutil.rmtree(tmp)
    print('targets (<= 10 x floor, >= 8 x faster than Python): %s' % ('met' if ok else 'NOT met'))


if __name__ == '__main__':
    main()
