# The Debian package, built by `cpack -G DEB` from the component "deb": the
# programs stripped as dh_strip strips them, resize renamed schedsim-resize
# (Debian's xterm owns /usr/bin/resize) and the pages made to name it so,
# the manual pages and the changelog compressed, the copyright file made
# from LICENSE, the dependencies found by dpkg-shlibdeps, and lintian told
# why a tag does not apply to three programs (packaging/lintian-overrides).
#
# What goes into the package beyond the programs themselves is made by the
# target package_files, which the default build leaves alone: the
# component's first install rule builds it, so that cpack (or
# `cmake --install build/default --component deb`) makes what it packs.

# resize as the package names it, built apart so that it names itself so in
# its messages.
add_executable(schedsim-resize EXCLUDE_FROM_ALL resize/resize_main.cpp)
target_link_libraries(schedsim-resize PRIVATE resize_dialogue)
target_compile_definitions(schedsim-resize PRIVATE PROGRAM_NAME="schedsim-resize")

set(package_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/schedsim)
set(staging ${CMAKE_BINARY_DIR}/package)
set(files_script ${PROJECT_SOURCE_DIR}/packaging/package_files.cmake)

# Every program, resize under the package's name.
set(packaged ${schedsim_programs})
list(TRANSFORM packaged REPLACE "^resize$" schedsim-resize)

# The copyright file.
add_custom_command(
  OUTPUT ${staging}/copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${staging}/copyright -P ${files_script}
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${files_script}
  VERBATIM)

# The pages, those that name resize made to name it as the package does
# (resize's own, strdemo's and the overview), and the changelog.
set(pages schedsim.7)
foreach(program IN LISTS schedsim_programs)
  list(APPEND pages ${program}.1)
endforeach()
set(renamed_pages resize.1 strdemo.1 schedsim.7)
set(to_compress ${PROJECT_SOURCE_DIR}/packaging/changelog)
foreach(page IN LISTS pages)
  if(page IN_LIST renamed_pages)
    string(REGEX REPLACE "^resize[.]" "schedsim-resize." renamed ${page})
    add_custom_command(
      OUTPUT ${staging}/${renamed}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/man/${page} -DOUTPUT=${staging}/${renamed} -P ${files_script}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page} ${files_script}
      VERBATIM)
    list(APPEND to_compress ${staging}/${renamed})
  else()
    list(APPEND to_compress ${PROJECT_SOURCE_DIR}/man/${page})
  endif()
endforeach()

# All of them compressed with gzip -9n: the most compression, and no name
# or time stamp inside.
set(files ${staging}/copyright)
foreach(source IN LISTS to_compress)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${staging}/${name}.gz COMMAND gzip -9nc ${source} > ${staging}/${name}.gz
                     DEPENDS ${source} VERBATIM)
  list(APPEND files ${staging}/${name}.gz)
endforeach()

# The programs stripped as dh_strip strips them: no symbols, and neither
# the compiler's .comment nor the .note section, which nothing reads at run
# time. CPack's own stripping keeps both.
foreach(program IN LISTS packaged)
  add_custom_command(
    OUTPUT ${staging}/bin/${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/bin
    COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note -o ${staging}/bin/${program}
            $<TARGET_FILE:${program}>
    DEPENDS ${program}
    VERBATIM)
  list(APPEND files ${staging}/bin/${program})
endforeach()
add_custom_target(package_files DEPENDS ${files})

# The component's rules, its first one making what the others install.
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target package_files
                              COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT deb EXCLUDE_FROM_ALL)
foreach(program IN LISTS packaged)
  install(PROGRAMS ${staging}/bin/${program} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${staging}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT deb EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${staging}/schedsim.7.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man7 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${staging}/copyright ${staging}/changelog.gz DESTINATION ${package_doc} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME schedsim COMPONENT deb EXCLUDE_FROM_ALL)

set(SCHEDSIM_MAINTAINER "schedsim developers <schedsim@example.org>"
    CACHE STRING "The maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME schedsim)
set(CPACK_PACKAGE_VENDOR "schedsim developers")
set(CPACK_PACKAGE_CONTACT "${SCHEDSIM_MAINTAINER}")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};schedsim;deb;/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CPU-scheduling simulators with Gantt charts")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Five schedulers read a batch of processes, each with an arrival time and
a burst time, and print the completion, turnaround and waiting time of each
and the averages: fcfs (first come, first served), sjf (shortest job first,
without preemption), srtf (shortest remaining time first), roundrobin (in
turns of a quantum) and priority (by a priority each process has, with or
without preemption). The preemptive ones also list the slices of time each
process held the processor.

gantt draws the schedules these reports give as Gantt charts, in text or
SVG, with CPU utilisation and throughput, and compares them. batchgen
writes batches for exercises, drawn from a seed, and schedcheck marks a
table of answers worked out by hand against a scheduler's report.
schedsim simulates the same policies with I/O bursts, several processors
and the cost of a switch, and tells why each decision was made.
schedsim(7) tells what each program is for and how they pipe together.

Two small demonstrations come with them: strdemo prints a string through a
pointer, and schedsim-resize (resize upstream, renamed beside xterm's
resize) moves an array into a block of another size.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies as dpkg-shlibdeps finds them in the programs, for
# whichever compiler and C++ library built them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
