 @@@@
 1.5627E+01,5.0534E+07
 1.5677E+01,4.9443E+07
 1.5727E+01,4.8530E+07
 1.5777E+01,4.7686E+07
 1.5827E+01,4.6930E+07
    
!: tdn.    0.500003 MeV  0.00 deg, beam exits w/    0.408200 MeV
!: Units are: neutrons/MeV/sr/microCoulomb vs. MeV
!: High energy group: av. energy= 15.726071, av. dbl. diff. yield= 4.860E+07

!: Average energy of all neutrons= 15.726071, angular diff. yield= 9.721E+06
