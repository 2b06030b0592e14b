/*
 * Holds the Fortran-style formats that fix, column by column, what the listing, the yield summary
 * and the spectrum file look like. The same constant serves writing and reading, so a changed
 * blank or width alters both the output and which lines nsrun accepts. Arrays hold either variants
 * of one line, chosen by index, or the successive lines of a heading or block. A scale factor such
 * as 1P stays in force until another one follows, which is why 0P returns in the mixed lines.
 */
#pragma once
// The record layouts of the listing, the yield summary and the spectrum file: the programs
// write those lines with them, and nsrun reads the files back through the same layouts with
// read_back(), which accepts a line only when the layout writes exactly that line. Single
// layouts are character arrays, so that a write checks its items against them while compiling.
#include "common/layout.h"

namespace suite {

namespace layouts {

// Every program.
inline constexpr char kOutOfRange[] =
    "(' ! Energy out of range of LEGENDRE table, check validity')";
// 1P puts one digit before the point: 1.234E-05, where plain E10.3 would write 0.123E-04.
inline constexpr char kYieldLine[] =
    "(' YIELD at',F6.1,' deg integrated over neutron energies=',1P,E10.3,' n per sr.pC')";
inline constexpr char kTotalLine[] =
    "(' abs. TOTAL neutron output=',1P,E10.3,' neutrons per pC')";
inline constexpr char kBelowEnergy[] =
    "(' Projctl. energy of ',F9.6,' MeV with energy of EXC. ','state=',F9.4,' MeV')";
inline constexpr char kBelowThreshold[] = "(' below THRESHOLD of',F10.6,' MeV')";
// The slash ends a record, so this one layout writes two lines.
inline constexpr char kDoubleValued[] =
    "(' Lab. CROSS SECTIONS are DOUBLE-VALUED. Access to LOW',' energy group'/"
    "' via CM ANGLES or by requesting LOW ENERGY GROUP       at angle input')";

// contspec.
inline constexpr char kWhiteIncident[] =
    "(' INCIDENT LAB ENERGY',F12.6,' INT. CROSS SECT.=',1P,E12.5,' mb')";
inline constexpr char kWhiteHead1[] =
    "(8X,'LABORATORY SYSTEM',17X,1P,E9.3,' keV target thickness')";
inline constexpr char kWhiteHead2[] =
    "(5X,'ANGLE',5X,'CROSS',4X,'ENERGY',17X,'neutrons/(sr*pC) for a 10')";
inline constexpr char kWhiteHead3[] = "(14X,'SECTION',26X,'keV neutron energy spread')";
inline constexpr char kWhiteHead4[] =
    "(5X,'DEGREE     mb/sr       MeV    ',12X,'at 0 D due to energy loss')";
// The angle stands before 1P and keeps its value; the three E fields after it share the scale. The
// 29 blanks put the last number in columns 62-71.
inline constexpr char kWhiteAngle[] = "(1X,F10.3,1P,E10.3,E11.4,29X,E10.3)";

// monoprod and monoprev.
inline constexpr char kMonoReaction[] = "('1NEUTRONS FROM THE REACTION ',A36,/)";
// The leading slash writes an empty line first; the text after it is that of kWhiteIncident.
inline constexpr char kMonoIncident[] =
    "(/,' INCIDENT LAB ENERGY',F12.6,' INT. CROSS SECT.=',1P,E12.5,' mb')";
inline constexpr char kMonoYield[] =
    "(' INTEGRAL YIELD with a 10 keV SPREAD at 0 Deg=',1P,E12.3,' n/pC')";
inline constexpr char kMonoTotal[] =
    "(' Total energy=',F11.5,1X,'MeV,Momentum of projectile=',F11.4,',Q=',F11.7)";
inline constexpr char kMonoHead1[] = "(/,8X,'LABORATORY SYSTEM',10X,'CENTER-OF-MASS')";
inline constexpr char kMonoHead2[] =
    "(5X,'ANGLE',5X,'CROSS',4X,'ENERGY',5X,'ANGLE',5X,'CROSS')";
inline constexpr char kMonoHead3[] = "(14X,'SECTION',23X,'SECTION',/)";
inline constexpr char kMonoThickHead1[] =
    "(/,8X,'LABORATORY SYSTEM',10X,'CENTER-OF-MASS',1X,1P,E9.3,' keV target thickness')";
inline constexpr char kMonoThickHead2[] =
    "(5X,'ANGLE',5X,'CROSS',4X,'ENERGY',5X,'ANGLE',5X,'CROSS',5X,"
    "'neutrons/(sr*pC) for a 10')";
inline constexpr char kMonoThickHead3[] =
    "(14X,'SECTION',23X,'SECTION',4X,'keV neutron energy spread')";
inline constexpr char kMonoThickHead4[] =
    "(5X,'DEGREE     mb/sr       MeV    ','DEGREE     mb/sr',4X,"
    "'at 0 D due to energy loss',/)";
inline constexpr char kMonoReminder[] = "(/,' INCIDENT LAB ENERGY',F9.3)";
// Four forms of the same 71-column row. Index 1 writes both cross sections with exponents, index 2
// the energy, index 3 all of these, and index 0 none. The 0P before a later F field is needed:
// under 1P an angle of 30.00 would print as 300.00.
inline constexpr Layout kMonoAngle[4] = {
    "(F11.2,F10.3,F10.5,F10.2,F10.3,10X,1P,E10.3)",
    "(F11.2,1P,E10.3,0P,F10.5,F10.2,1P,E10.3,10X,E10.3)",
    "(F11.2,F10.3,1P,E10.3,0P,F10.2,F10.3,10X,1P,E10.3)",
    "(F11.2,1P,2E10.3,0P,F10.2,1P,E10.3,10X,E10.3)",
};

// recipx.
inline constexpr char kRecipReaction[] = "('1REACTION ',A36,/)";
// The blanks before each label make all four end in column 22, so the masses stand under each
// other in columns 23-36.
inline constexpr Layout kRecipMasses[4] = {
    "(' REST MASSES: INCIDENT',F14.7,2X,'CALCULATED Q=',F14.7)",
    "(16X,'TARGET',F14.7)",
    "(21X,'C',F14.7)",
    "(21X,'D',F14.7)",
};
inline constexpr char kRecipIncident[] =
    "(' INCIDENT LAB ENERGY',F11.7,3X,'INCIDENT LAB MOMENTUM',F10.4)";
inline constexpr Layout kRecipIntegral[2] = {
    "(' PROJ. ENERGY FOR RECIPR. REACTION:',F11.7,' INTEGR. ','CROSS SECTION:',F11.6)",
    "(' PROJ. ENERGY FOR RECIPR. REACTION:',F11.7,' INTEGR. ','CROSS SECTION:',1P,E11.5)",
};
inline constexpr char kRecipCentre[] =
    "(' Center of Mass Parameters:',/,' TOTAL ENERGY',F11.5,1X,'BETA(C.M.)',F6.4,1X,"
    "'GAMMA(C.M.)',F7.4,1X,'S=',1P,E14.6)";
inline constexpr Layout kRecipParts[4] = {
    "(' PART A:TOT EN',F11.5,' MOM',F11.5)",
    "(' PART B:TOT EN',F11.5,' MOM',F11.5)",
    "(' PART C:TOT EN',F11.5,' MOM',F11.5,' BETA',F8.4,' GAM',F7.4,' MQ',F9.3)",
    "(' PART D:TOT EN',F11.5,' MOM',F11.5,' BETA',F8.4,' GAM',F7.4,' MQ',F9.3)",
};
// Three successive heading lines, not variants; the slash in the first puts an empty line above
// them.
inline constexpr Layout kRecipHead[3] = {
    "(/,' PARTICLE C:',34X,'PARTICLE D:')",
    "('    CM',6X,'LAB',2X,'KINETIC',4X,'SOLID labCROSS',7X,'LAB',2X,'KINETIC',4X,"
    "'SOLID',1X,'labCROSS')",
    "('  ANGLE',3X,'ANGLE',3X,'ENERGY',4X,'ANGLE',2X,'SECTION',5X,'ANGLE',3X,"
    "'ENERGY',4X,'ANGLE',2X,'SECTION')",
};
// A 1 in the first column is the old Fortran printer control for a new page. The 1 that opens
// kMonoReaction and kRecipReaction does the same.
inline constexpr char kRecipPage[] = "('1')";
// Index 0 is the plain row and index 1 writes both cross sections with exponents in the same
// widths. Index 2 stops after the energy of particle D, leaving out its solid angle and cross
// section, so a row read back with it has two fields fewer.
inline constexpr Layout kRecipAngle[3] = {
    "(F7.2,2X,F6.2,F9.3,F9.4,F9.4,4X,F6.2,F9.3,F9.4,F9.4)",
    "(F7.2,2X,F6.2,F9.3,F9.4,1P,E9.3,4X,0P,F6.2,F9.3,F9.4,1P,E9.3)",
    "(F7.2,2X,F6.2,F9.3,F9.4,F9.4,4X,F6.2,F9.3)",
};

// The spectrum file of contspec.
inline constexpr char kSpcPoint[] = "(1X,1P,E10.4,',',E10.4)";
// The two blanks after "Low" make this line as long as the "High" one and keep the numbers in the
// same columns. They are part of the text that read_back() must match.
inline constexpr char kSpcLow[] =
    "('!: Low  energy group: av. energy=',F10.6,', av. ','dbl. diff. yield=',1P,E10.3)";
inline constexpr char kSpcHigh[] =
    "('!: High energy group: av. energy=',F10.6,', av. ','dbl. diff. yield=',1P,E10.3)";
inline constexpr char kSpcAverage[] =
    "(/,'!: Average energy of all neutrons=',F10.6,', angular ','diff. yield=',1P,E10.3)";

}  // namespace layouts

}  // namespace suite
