 @@@@
 1.4600E+01,4.5634E+07
 1.4700E+01,8.5885E+07
 1.4800E+01,1.0891E+08
 1.4900E+01,1.0578E+08
 1.5000E+01,9.2622E+07
 1.5100E+01,8.0022E+07
 1.5200E+01,7.0559E+07
 1.5300E+01,6.3341E+07
 1.5400E+01,5.8175E+07
 1.5500E+01,5.4134E+07
    
!: tdn.    0.353276 MeV  0.00 deg, beam exits w/    0.063201 MeV
!: Units are: neutrons/MeV/sr/microCoulomb vs. MeV
!: High energy group: av. energy= 15.014917, av. dbl. diff. yield= 7.946E+07

!: Average energy of all neutrons= 15.014917, angular diff. yield= 7.152E+07
