# Run by `cmake -P` when the package is made: writes the copyright file in
# Debian's machine-readable format from LICENSE (-DLICENSE=, -DOUTPUT=), or
# a page that names resize, naming it as the package does (-DPAGE=,
# -DOUTPUT=): resize's own page under the package's name for the program,
# or another page's reference to it.
if(DEFINED LICENSE)
  file(READ ${LICENSE} licence)
  string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REGEX REPLACE "\n$" "" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  file(WRITE ${OUTPUT}
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: schedsim\n\n"
       "Files: *\n"
       "Copyright: 2026 The schedsim developers\n"
       "License: Expat\n\n"
       "License: Expat\n ${licence}\n")
elseif(DEFINED PAGE)
  # Each renaming must find what it renames: a page that changes under it
  # fails the build rather than going out with the upstream name.
  function(rename from to)
    string(FIND "${page}" "${from}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${PAGE} holds no \"${from}\" to rename")
    endif()
    string(REPLACE "${from}" "${to}" page "${page}")
    set(page "${page}" PARENT_SCOPE)
  endfunction()
  file(READ ${PAGE} page)
  get_filename_component(name ${PAGE} NAME)
  if(name STREQUAL "resize.1")
    rename(".TH RESIZE 1" ".TH SCHEDSIM-RESIZE 1")
    rename("resize \\- move" "schedsim-resize \\- move")
    rename(".B resize\n" ".B schedsim-resize\n")
    rename("\"resize:\\ " "\"schedsim-resize:\\ ")
    rename("$ resize " "$ schedsim-resize ")
  else()
    # Another page's reference to it; resize's own page keeps xterm's.
    rename(".BR resize (1)" ".BR schedsim-resize (1)")
  endif()
  file(WRITE ${OUTPUT} "${page}")
else()
  message(FATAL_ERROR "give -DLICENSE= or -DPAGE=, and -DOUTPUT=")
endif()
