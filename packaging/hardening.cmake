# The programs built hardened as Debian builds its own (dpkg-buildflags with
# hardening=+all): fortified functions, a strong stack protector, stack
# clash and control-flow protection, PIE, and full RELRO with immediate
# binding. The sanitizers and the fuzzers bring checks of their own.
#
# Fortification at level 2, as Debian 12 builds its own. Level 3 also
# checks copies into blocks whose size is known only at run time, and that
# made fcfs take 0.12 s instead of 0.07 at a million processes, its copies
# of the rows into the output buffer checked one by one.
#
# PIE by -fPIE for everything, not CMake's POSITION_INDEPENDENT_CODE: that
# builds the static libraries -fPIC, as for a shared library, whose own
# functions may then be interposed and so are not inlined into their
# callers, and fcfs took 4-6% longer. The libraries go into the programs
# only, where -fPIE is enough.
if(NOT SCHEDSIM_SANITIZE AND NOT SCHEDSIM_FUZZ)
  add_compile_options(-fPIE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
                      -fcf-protection -Wformat -Werror=format-security)
  add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
endif()
