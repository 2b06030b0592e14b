#!/bin/sh
# Regenerates every table of data/ from the public evaluations, byte for byte.
#   tools/make-data.sh [RAW-DIR [BIN-DIR [OUT-DIR]]]
# RAW-DIR holds ame2020/, nubase2020/, endf-b-viii.1/, measured/ and stopping/ (default ../shared/data
# next to the source tree), BIN-DIR the built converters (default build/bin), OUT-DIR the
# folder written (default data/). The converters' reports go to OUT-DIR/make-data.log.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
raw=${1:-$here/../shared/data}
bin=${2:-$here/build/bin}
out=${3:-$here/data}
for t in mkmass endf2leg mkstop; do
  [ -x "$bin/$t" ] || { echo "make-data.sh: $bin/$t is missing: build the project first" >&2; exit 1; }
done
[ -d "$raw/endf-b-viii.1" ] || { echo "make-data.sh: no raw data in $raw" >&2; exit 1; }
mkdir -p "$out"
raw=$(cd "$raw" && pwd); bin=$(cd "$bin" && pwd); out=$(cd "$out" && pwd)
# The whole set is made in a staging folder and moved into OUT-DIR only when every converter
# has succeeded: a failed run leaves the old tables in place.
final=$out
out=$final/.make-data.new
rm -rf "$out"
mkdir "$out"
trap 'rm -rf "$out"' EXIT
log=$out/make-data.log
: > "$log"
# The converters run inside the staging folder and name their outputs without a folder, so
# that the log is the same wherever the tree lies.
run() { (cd "$out" && "$@") >> "$log"; }

run "$bin/mkmass" "$raw/ame2020/mass_1.mas20.txt" "$raw/nubase2020/nubase_4.mas20.txt" mass.tab

e=$raw/endf-b-viii.1
# leg OPTIONS ENDF MT TITLE OUT REACTION: REACTION is ZP,AP,ZT,AT,ZR,AR[,EX] of the normal
# reaction; with the masses of mass.tab an endothermic table starts at their threshold.
leg() { run "$bin/endf2leg" --title "$4 ENDF/B-VIII.1 $(basename "$2") MT$3, made by endf2leg" --masses mass.tab "$6" $1 "$2" "$3" "$5"; }
# Near their thresholds T(p,n)3He and 7Li(p,n)7Be come from the reverse reactions by detailed
# balance: the 3He(n,p)T standard and 7Be(n,p0)7Li.
he3=$e/std-002_He_003.endf; be7=$e/n-004_Be_007.endf
leg "--reverse $he3 103" $e/p-001_H_003.endf 50 "T(p,n)3He" tpn.leg 1,1,1,3,2,3
leg "--inverse --reverse $he3 103" $e/p-001_H_003.endf 50 "H(t,n)3He in proton energies:" ptn.leg 1,1,1,3,2,3
leg "--emin 0.006" $e/d-001_H_002.endf 50 "D(d,n)3He" ddn.leg 1,2,1,2,2,3
leg "--emin 0.006" $e/d-001_H_003.endf 50 "T(d,n)4He" tdn.leg 1,2,1,3,2,4
# 7Li(p,n)7Be and 7Li(p,n)7Be* take the measured angular distributions (and in the ground state
# the recommended cross sections) up to 5.5 MeV: Liskien & Paulsen 1975, Burke et al. 1974,
# Elbakr et al. 1972.
m=$raw/measured
lim="--measured $m/lp1975-7li-pn.txt $m/exfor-7li-pn.txt"
leg "--reverse $be7 600 $lim" $e/p-003_Li_007.endf 50 "7Li(p,n)7Be" lipn.leg 1,1,3,7,4,7
leg "--inverse --reverse $be7 600 $lim" $e/p-003_Li_007.endf 50 "H(7Li,n)7Be in proton energies:" pli.leg 1,1,3,7,4,7
leg "$lim" $e/p-003_Li_007.endf 51 "7Li(p,n)7Be* (0.4291 MeV)" lipx.leg 1,1,3,7,4,7,0.4291
leg "--emin 0.2" $e/a-004_Be_009.endf 50 "9Be(a,n)12C" bean.leg 2,4,4,9,6,12
leg "" $e/a-004_Be_009.endf 51 "9Be(a,n)12C* (4.439 MeV)" bea1.leg 2,4,4,9,6,12,4.439
leg "" $e/a-004_Be_009.endf 52 "9Be(a,n)12C* (7.654 MeV)" bea2.leg 2,4,4,9,6,12,7.654
leg "--emax 30" $e/p-004_Be_009.endf 50 "9Be(p,n)9B" bepn.leg 1,1,4,9,5,9
leg "--emin 0.03" $e/d-003_Li_006.endf 50 "6Li(d,n)7Be" lidn.leg 1,2,3,6,4,7

s=$raw/stopping
stp() { out_file=$1; shift; run "$bin/mkstop" --dir "$s" "$@" "$out_file"; }
stp tpn-t2.stp   --beam p --system 1 3 --add pstar:1:1 --title "Protons in tritium gas, per T atom (PSTAR hydrogen)"
stp tpn-tit2.stp --beam p --system 1 3 --add pstar:1:1 --add pstar:22:0.5 --title "Protons in TiT2, per T atom: T + Ti/2 (PSTAR hydrogen, titanium)"
stp ddn-d2.stp   --beam d --system 2 2 --add pstar:1:1 --title "Deuterons in deuterium gas, per D atom (PSTAR hydrogen, velocity scaled)"
stp ddn-tid2.stp --beam d --system 2 2 --add pstar:1:1 --add pstar:22:0.5 --title "Deuterons in TiD2, per D atom: D + Ti/2 (PSTAR, velocity scaled)"
stp tdn-t2.stp   --beam d --system 2 3 --add pstar:1:1 --title "Deuterons in tritium gas, per T atom (PSTAR hydrogen, velocity scaled)"
stp tdn-tit2.stp --beam d --system 2 3 --add pstar:1:1 --add pstar:22:0.5 --title "Deuterons in TiT2, per T atom: T + Ti/2 (PSTAR, velocity scaled)"
stp lipn-li.stp  --beam p --system 1 7 --add icru49:3:1 --title "Protons in lithium metal, per Li atom (ICRU-49 coefficients, Z=3)"
stp lipn-lif.stp --beam p --system 1 7 --add pstar:185:1 --title "Protons in LiF, per Li atom = per LiF molecule (PSTAR lithium fluoride)"
stp bean-be.stp  --beam a --system 4 9 --add astar:4:1 --title "Alphas in beryllium metal, per Be atom (ASTAR beryllium)"
stp bepn-be.stp  --beam p --system 1 9 --add pstar:4:1 --title "Protons in beryllium metal, per Be atom (PSTAR beryllium)"
stp lidn-li.stp  --beam d --system 2 6 --add icru49:3:1 --title "Deuterons in lithium metal, per Li atom (ICRU-49 coefficients, Z=3, velocity scaled)"
stp lidn-lif.stp --beam d --system 2 6 --add pstar:185:1 --title "Deuterons in LiF, per Li atom = per LiF molecule (PSTAR lithium fluoride, velocity scaled)"
stp ptn-h2.stp   --beam t --system 3 1 --emax 60 --add pstar:1:1 --title "Tritons in hydrogen gas, per H atom (PSTAR hydrogen, velocity scaled)"
stp pli-h2.stp   --beam li7 --system 7 1 --emin 0.007 --emax 150 --add pstar:1:1 --title "7Li ions in hydrogen gas, per H atom (PSTAR hydrogen, velocity scaled, effective charge)"

# Energy range of a Legendre table (header fields 1 and 2), for the listings.
range() { head -1 "$out/$1" | awk '{ printf "%.6g-%.6g MeV", substr($0,1,8)+0, substr($0,9,8)+0 }'; }

# A setup table: listing lines, then the reaction blocks, then the end line.
block() { # id text legfile elfile ap at zp zt ex
  printf '%5d   %-36s\n        %-10s %-12s\n     %6d%4d%4d%4d%10.4f\n        1.00000\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$9"
}
listing_yie() {
  cat <<TXT
  ID  Reaction       Target                    Legendre table, energy range
 ---  -------------  ------------------------  ------------------------------
   1  T(p,n)3He      tritium gas               tpn.leg  $(range tpn.leg)
   2  T(p,n)3He      titanium tritide TiT2     tpn.leg  $(range tpn.leg)
   3  D(d,n)3He      deuterium gas             ddn.leg  $(range ddn.leg)
   4  D(d,n)3He      titanium deuteride TiD2   ddn.leg  $(range ddn.leg)
   5  T(d,n)4He      tritium gas               tdn.leg  $(range tdn.leg)
   6  T(d,n)4He      titanium tritide TiT2     tdn.leg  $(range tdn.leg)
   7  7Li(p,n)7Be    lithium metal             lipn.leg $(range lipn.leg)
   8  7Li(p,n)7Be    lithium fluoride LiF      lipn.leg $(range lipn.leg)
   9  7Li(p,n)7Be*   lithium metal, 0.4291 MeV lipx.leg $(range lipx.leg)
  10  7Li(p,n)7Be*   lithium fluoride LiF      lipx.leg $(range lipx.leg)
  11  9Be(a,n)12C    beryllium metal           bean.leg $(range bean.leg)
  12  H(t,n)3He      hydrogen gas, t beam      ptn.leg  $(range ptn.leg) (p)
  13  H(7Li,n)7Be    hydrogen gas, 7Li beam    pli.leg  $(range pli.leg) (p)
  14  9Be(a,n)12C*   Be metal, 4.439 MeV       bea1.leg $(range bea1.leg)
  15  9Be(a,n)12C*   Be metal, 7.654 MeV       bea2.leg $(range bea2.leg)
  16  9Be(p,n)9B     beryllium metal           bepn.leg $(range bepn.leg)
  17  6Li(d,n)7Be    lithium metal             lidn.leg $(range lidn.leg)
  18  6Li(d,n)7Be    lithium fluoride LiF      lidn.leg $(range lidn.leg)
 Energies are projectile energies; (p): of the proton in the normal reaction.
 Yields per pC of a singly charged beam, 6.2415e6 ions: a pC of He2+ holds
 half as many ions, of 7Li3+ a third. 9Be(a,n): add IDs 11, 14, 15.
 Data: ENDF/B-VIII.1, AME2020, NUBASE2020, PSTAR/ASTAR, ICRU-49 (README).
TXT
}
listing_rec() {
  cat <<TXT
  ID  Reciprocal reaction   from source reaction  Legendre table, energy range
 ---  -------------------   --------------------  ---------------------------
   1  3He(n,p)T             T(p,n)3He             tpn.leg  $(range tpn.leg)
   2  3He(n,d)D             D(d,n)3He             ddn.leg  $(range ddn.leg)
   3  4He(n,d)T             T(d,n)4He             tdn.leg  $(range tdn.leg)
   4  7Be(n,p)7Li           7Li(p,n)7Be           lipn.leg $(range lipn.leg)
   5  12C(n,a)9Be           9Be(a,n)12C           bean.leg $(range bean.leg)
 Energies of the tables are projectile energies of the source reaction.
 Data: ENDF/B-VIII.1, AME2020, NUBASE2020 (data/README.md).
TXT
}
setup() { # name listing-function blocks-function
  tmp=$out/.setup.tmp
  $2 > "$tmp"
  # The programs show 78 columns of a listing line.
  if awk 'length($0) > 78 { exit 1 }' "$tmp"; then :; else
    echo "make-data.sh: a listing line of $1 is longer than 78 columns" >&2; exit 1
  fi
  n=$(wc -l < "$tmp")
  { printf '%6d\n' $((n - 1)); cat "$tmp"; $3; printf '%5d\n' 1000; } > "$out/$1"
  rm -f "$tmp"
}
blocks_yie() {
  block  1 "T(p,n)3He   T2 gas"          tpn.leg  tpn-t2.stp   1 3 1 1 0
  block  2 "T(p,n)3He   TiT2"            tpn.leg  tpn-tit2.stp 1 3 1 1 0
  block  3 "D(d,n)3He   D2 gas"          ddn.leg  ddn-d2.stp   2 2 1 1 0
  block  4 "D(d,n)3He   TiD2"            ddn.leg  ddn-tid2.stp 2 2 1 1 0
  block  5 "T(d,n)4He   T2 gas"          tdn.leg  tdn-t2.stp   2 3 1 1 0
  block  6 "T(d,n)4He   TiT2"            tdn.leg  tdn-tit2.stp 2 3 1 1 0
  block  7 "7Li(p,n)7Be   Li metal"      lipn.leg lipn-li.stp  1 7 1 3 0
  block  8 "7Li(p,n)7Be   LiF"           lipn.leg lipn-lif.stp 1 7 1 3 0
  block  9 "7Li(p,n)7Be*(0.4291) Li metal" lipx.leg lipn-li.stp 1 7 1 3 0.4291
  block 10 "7Li(p,n)7Be*(0.4291) LiF"    lipx.leg lipn-lif.stp 1 7 1 3 0.4291
  block 11 "9Be(a,n)12C   Be metal"      bean.leg bean-be.stp  4 9 2 4 0
  block 12 "H(t,n)3He   H2 gas"          ptn.leg  ptn-h2.stp   3 1 1 1 0
  block 13 "H(7Li,n)7Be   H2 gas"        pli.leg  pli-h2.stp   7 1 3 1 0
  block 14 "9Be(a,n)12C*(4.439) Be metal"  bea1.leg bean-be.stp 4 9 2 4 4.439
  block 15 "9Be(a,n)12C*(7.654) Be metal"  bea2.leg bean-be.stp 4 9 2 4 7.654
  block 16 "9Be(p,n)9B   Be metal"       bepn.leg bepn-be.stp  1 9 1 4 0
  block 17 "6Li(d,n)7Be   Li metal"      lidn.leg lidn-li.stp  2 6 1 3 0
  block 18 "6Li(d,n)7Be   LiF"           lidn.leg lidn-lif.stp 2 6 1 3 0
}
blocks_rec() {
  block  1 "3He(n,p)T   from T(p,n)3He"   tpn.leg  tpn-t2.stp   1 3 1 1 0
  block  2 "3He(n,d)D   from D(d,n)3He"   ddn.leg  ddn-d2.stp   2 2 1 1 0
  block  3 "4He(n,d)T   from T(d,n)4He"   tdn.leg  tdn-t2.stp   2 3 1 1 0
  block  4 "7Be(n,p)7Li from 7Li(p,n)7Be" lipn.leg lipn-li.stp  1 7 1 3 0
  block  5 "12C(n,a)9Be from 9Be(a,n)12C" bean.leg bean-be.stp  4 9 2 4 0
}
setup setyie.tab listing_yie blocks_yie
setup setrec.tab listing_rec blocks_rec
grep -h 'wrote\|interpolation check' "$log"
# Every table is made: into OUT-DIR with them.
for f in "$out"/*; do mv -f "$f" "$final/"; done
