#!/usr/bin/env python3
"""The yardstick of the speed benchmarks: a plain Python (standard library only) script doing
the kinematics and Legendre job of a benchmark case, written as one would write it directly.

  pyjob.py mono TABLE Q E0 STEP N NANG M1 M2 M3 M4
      N beam energies from E0 in steps STEP, NANG laboratory angles evenly over 0..180 degrees:
      at every energy the Legendre table is read, the rows around the energy interpolated
      linearly, and for every angle the centre-of-mass angle (closed form), the neutron energy,
      dOmega_lab/dOmega_cm and the cross sections (18 Legendre orders) written to for002.dat.
  pyjob.py cont TABLE Q E0 DEN N STP M1 M2 M3 M4
      the contspec job at 0 degrees: N neutron energies below the one of the beam energy E0 in
      steps DEN; for each the beam energy (bisection on the 0-degree neutron energy), the table
      read and interpolated, the stopping power (log-log) and the yield, written to for002.dat
      and for001.dat, then for001.dat read back into a spectrum file.

M1..M4: rest energies (MeV) of projectile, target, neutron and residual nucleus.
"""
import math
import sys


def read_fields(line, n):
    return [float(line[8 * k:8 * k + 8].replace(' ', '') or 0) for k in range(n)]


def read_table(name, e):
    """Rows (energy, sigma0, c0..c17) around e, coefficients made absolute."""
    rows = []
    with open(name) as f:
        f.readline()
        while True:
            a = f.readline()
            b = f.readline()
            if not b:
                break
            row = read_fields(a, 10) + read_fields(b, 10)
            rows.append(row)
            if row[0] >= e and len(rows) >= 2:
                break
    lo, hi = rows[-2], rows[-1]
    t = 0.0 if hi[0] == lo[0] else (e - lo[0]) / (hi[0] - lo[0])
    sig0 = lo[1] + t * (hi[1] - lo[1])
    return [sig0 * (lo[j] + t * (hi[j] - lo[j])) for j in range(2, 20)]


def legendre(coef, mu):
    p0, p1 = 1.0, mu
    s = coef[0] * p0 + coef[1] * p1
    for l in range(2, 18):
        p0, p1 = p1, ((2 * l - 1) * mu * p1 - (l - 1) * p0) / l
        s += coef[l] * p1
    return s


class Kin:
    def __init__(self, m1, m2, m3, m4, q, t1):
        e1 = t1 + m1
        p1 = math.sqrt(e1 * e1 - m1 * m1)
        etot = e1 + m2
        self.s = math.sqrt(etot * etot - p1 * p1)
        self.betacm = p1 / etot
        self.gamcm = etot / self.s
        e3cm = (self.s * self.s + m3 * m3 - m4 * m4) / (2 * self.s)
        self.pcm = math.sqrt(max(e3cm * e3cm - m3 * m3, 0.0))
        self.beta3 = self.pcm / e3cm
        self.m3 = m3

    def at_lab(self, th):
        """Centre-of-mass angle, lab energy and dOmega_lab/dOmega_cm at lab angle th (rad)."""
        g = self.betacm / self.beta3
        a, b = math.cos(th), self.gamcm * math.sin(th)
        r = math.hypot(a, b)
        x = max(-1.0, min(1.0, self.gamcm * g * math.sin(th) / r))
        thc = math.atan2(b, a) + math.asin(x)
        xs, y3 = math.sin(thc), self.gamcm * (math.cos(thc) + g)
        p3 = self.pcm * math.hypot(xs, y3)
        e3 = math.sqrt(p3 * p3 + self.m3 * self.m3)
        dom = (self.gamcm * self.pcm / p3) * (1 - self.betacm * e3 * self.pcm * y3 / (p3 * p3))
        return thc, e3 - self.m3, dom


def mono(table, q, e0, step, n, nang, m):
    with open('for002.dat', 'w') as out:
        for k in range(n):
            e = e0 + k * step
            coef = read_table(table, e)
            kin = Kin(*m, q, e)
            out.write(' INCIDENT LAB ENERGY %11.6f INT. CROSS SECT.= %11.5E mb\n'
                      % (e, 4 * math.pi * coef[0]))
            for i in range(nang):
                th = math.radians(180.0 * i / (nang - 1))
                thc, en, dom = kin.at_lab(th)
                scm = legendre(coef, math.cos(thc))
                out.write('%11.2f%10.3f%10.5f%10.2f%10.3f\n'
                          % (math.degrees(th), scm / abs(dom), en, math.degrees(thc), scm))


def read_stp(name):
    with open(name) as f:
        n = int(f.readline())
        vals = []
        while len(vals) < 2 * n:
            vals += [float(v) for v in f.readline().split()]
    return vals[:n], vals[n:2 * n]


def stopping(es, ss, e):
    for k in range(1, len(es)):
        if es[k] >= e or k == len(es) - 1:
            a = math.log(ss[k] / ss[k - 1]) / math.log(es[k] / es[k - 1])
            return ss[k - 1] * (e / es[k - 1]) ** a
    return ss[-1]


def cont(table, q, e0, den, n, stp, m):
    es, ss = read_stp(stp)
    en0 = lambda t1: Kin(*m, q, t1).at_lab(0.0)[1]
    m1, m2, m3, m4 = m
    threshold = max(((m3 + m4) ** 2 - (m1 + m2) ** 2) / (2 * m2), 0.0) * (1 + 1e-9) + 1e-9
    top = en0(e0)
    with open('for002.dat', 'w') as out, open('for001.dat', 'w') as scr:
        prev = e0
        for k in range(1, n + 1):
            want = top - k * den
            lo, hi = threshold, prev
            if en0(lo) > want:
                break
            for _ in range(50):
                mid = 0.5 * (lo + hi)
                if en0(mid) < want:
                    lo = mid
                else:
                    hi = mid
            t1 = 0.5 * (lo + hi)
            coef = read_table(table, t1)
            thc, en, dom = Kin(*m, q, t1).at_lab(0.0)
            sig = legendre(coef, 1.0) / abs(dom)
            y = sig * (prev - t1) / stopping(es, ss, t1)
            prev = t1
            out.write(' INCIDENT LAB ENERGY %11.6f INT. CROSS SECT.= %11.5E mb\n'
                      % (t1, 4 * math.pi * coef[0]))
            out.write('%11.3f%10.3E%11.4E%41.3E\n' % (0.0, sig, en, y))
            scr.write('%12.6f%12.6f%12.4E\n' % (t1, en, y))
    with open('for001.dat') as scr, open('spectrum.spc', 'w') as spc:
        for line in scr:
            t1, en, y = (float(v) for v in line.split())
            spc.write('%10.4f%12.4E\n' % (en, y / den))


def main():
    mode, table = sys.argv[1], sys.argv[2]
    q, e0, step = (float(v) for v in sys.argv[3:6])
    n = int(sys.argv[6])
    m = [float(v) for v in sys.argv[8:12]]
    if mode == 'mono':
        mono(table, q, e0, step, n, int(sys.argv[7]), m)
    else:
        cont(table, q, e0, step, n, sys.argv[7], m)


if __name__ == '__main__':
    main()
