# The programs built hardened as Debian builds its own (dpkg-buildflags with
# hardening=+all): fortified functions, a strong stack protector, stack
# clash and control-flow protection, PIE, and full RELRO with immediate
# binding. The sanitizers and the fuzzers bring checks of their own.
if(NOT SCHEDSIM_SANITIZE AND NOT SCHEDSIM_FUZZ)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
                      -fcf-protection -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
