// Stand-in angle loop: evaluates angle 1 at CM angle 0 and hands back the laboratory energy of
// particle 3 there, which is all a quiet evaluation needs. Writes nothing.
#include <cmath>

#include "common/records.h"
#include "kinematics/kinematics.h"

void allcal(const int& irecip, const int& ip3, const int& ip4, double& yang1, double& eproj,
            const int& iquiet, double& en3, const int& iinv, int& iover, const double& dekev,
            double& yfac, int& kstep, const int& /*nosetup*/, double& /*esc*/, double& /*e0*/,
            int& /*kgroup*/, int& /*idbl*/) {
  int icms = 1, nloop = 1;
  ausg.icm = 1;
  angcal(irecip, ip3, ip4, masse.esig, icms, nloop, yang1, eproj, iquiet, en3, iinv, iover, dekev,
         yfac, masse.sigint);
  (void)kstep;
}

void angcal(const int& /*irecip*/, const int& ip3, const int& /*ip4*/, double& /*esig*/,
            int& /*icmsv*/, int& nang, double& /*yang1*/, double& /*eproj*/,
            const int& /*iquiet*/, double& en3, const int& /*iinv*/, int& /*iover*/,
            const double& /*dekev*/, double& /*yfac*/, double& /*sigint*/) {
  const double m3 = blank.amass(ip3);
  double thin = outp.thlab(1), thout = 0, thc = 0, y3 = 0, y4 = 0, xs = 0;
  fndang(thin, thout, ausg.icm, thc, y3, y4, xs, ip3);
  const double p3 = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
  en3 = std::sqrt(m3 * m3 + p3 * p3) - m3;
  nang = 1;
}
