# The Debian package, built by `cpack -G DEB` from the component "deb": the
# programs stripped, resize renamed schedsim-resize (Debian's xterm owns
# /usr/bin/resize), the manual pages and the changelog compressed, and the
# copyright file made from LICENSE.

# resize as the package names it, built apart so that it is stripped like
# the others and names itself so in its messages.
add_executable(schedsim-resize resize/resize_main.cpp)
target_link_libraries(schedsim-resize PRIVATE resize_dialogue)
target_compile_definitions(schedsim-resize PRIVATE PROGRAM_NAME="schedsim-resize")

set(package_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/schedsim)
set(staging ${CMAKE_BINARY_DIR}/package)

# The resize page under the package's name for the program.
file(READ ${PROJECT_SOURCE_DIR}/man/resize.1 page)
string(REPLACE ".TH RESIZE 1" ".TH SCHEDSIM-RESIZE 1" page "${page}")
string(REPLACE "resize \\- move" "schedsim-resize \\- move" page "${page}")
string(REPLACE ".B resize\n" ".B schedsim-resize\n" page "${page}")
string(REPLACE "\"resize: " "\"schedsim-resize: " page "${page}")
string(REPLACE "$ resize " "$ schedsim-resize " page "${page}")
file(WRITE ${staging}/schedsim-resize.1 "${page}")

# The copyright file in the machine-readable format, the licence its text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${staging}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: schedsim\n\n"
     "Files: *\n"
     "Copyright: 2026 The schedsim developers\n"
     "License: Expat\n\n"
     "License: Expat\n ${licence}\n")

# Every program under its own name but resize.
set(pages ${schedsim_programs})
list(REMOVE_ITEM pages resize)
set(compressed)
foreach(page IN LISTS pages)
  list(APPEND page_sources ${PROJECT_SOURCE_DIR}/man/${page}.1)
endforeach()
list(APPEND page_sources ${staging}/schedsim-resize.1 ${PROJECT_SOURCE_DIR}/packaging/changelog)
foreach(source IN LISTS page_sources)
  get_filename_component(name ${source} NAME)
  set(target ${staging}/${name}.gz)
  # gzip -9n: the most compression, and no name or time stamp inside.
  add_custom_command(OUTPUT ${target} COMMAND gzip -9nc ${source} > ${target} DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${target})
endforeach()
add_custom_target(package_files ALL DEPENDS ${compressed})

install(TARGETS ${pages} schedsim-resize
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT deb EXCLUDE_FROM_ALL)
foreach(page IN LISTS pages ITEMS schedsim-resize)
  install(FILES ${staging}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT deb EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${staging}/copyright DESTINATION ${package_doc} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${staging}/changelog.gz DESTINATION ${package_doc} COMPONENT deb EXCLUDE_FROM_ALL)

set(SCHEDSIM_MAINTAINER "schedsim developers <schedsim@example.org>"
    CACHE STRING "The maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME schedsim)
set(CPACK_PACKAGE_VENDOR "schedsim developers")
set(CPACK_PACKAGE_CONTACT "${SCHEDSIM_MAINTAINER}")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};schedsim;deb;/")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CPU-scheduling simulators with Gantt charts")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "fcfs and sjf read a batch of processes, each with an arrival time and a
burst time, and print the completion, turnaround and waiting time of each
under first-come-first-served or non-preemptive shortest-job-first
scheduling, with the averages. gantt draws their reports as Gantt charts,
in text or SVG, with CPU utilisation and throughput, and compares the two
policies.

Two small demonstrations come with them: strdemo prints a string through a
pointer, and schedsim-resize (resize upstream, renamed beside xterm's
resize) moves an array into a block of another size.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
include(CPack)
