# The programs built hardened as Debian builds its own (dpkg-buildflags with
# hardening=+all): fortified functions, a strong stack protector, stack
# clash and control-flow protection, PIE, and full RELRO with immediate
# binding. The sanitizers and the fuzzers bring checks of their own.
#
# Fortification at level 3, as Debian builds from trixie on: the compiler
# also checks copies into blocks whose size is known only at run time, as
# myrealloc's into the block it has just allocated; at level 2 resize had no
# checked call at all. It costs nothing the benchmark can see.
#
# PIE by -fPIE for everything, not CMake's POSITION_INDEPENDENT_CODE: that
# builds the static libraries -fPIC, as for a shared library, whose own
# functions may then be interposed and so are not inlined into their
# callers, and fcfs took 4-6% longer. The libraries go into the programs
# only, where -fPIE is enough.
if(NOT SCHEDSIM_SANITIZE AND NOT SCHEDSIM_FUZZ)
  add_compile_options(-fPIE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -fstack-protector-strong -fstack-clash-protection
                      -fcf-protection -Wformat -Werror=format-security)
  add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
endif()
