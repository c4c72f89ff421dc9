# Run by `cmake -P` when the package is made: writes the copyright file in
# Debian's machine-readable format from LICENSE (-DLICENSE=, -DOUTPUT=), or
# the resize page under the package's name for the program (-DPAGE=,
# -DOUTPUT=).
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
  file(READ ${PAGE} page)
  string(REPLACE ".TH RESIZE 1" ".TH SCHEDSIM-RESIZE 1" page "${page}")
  string(REPLACE "resize \\- move" "schedsim-resize \\- move" page "${page}")
  string(REPLACE ".B resize\n" ".B schedsim-resize\n" page "${page}")
  string(REPLACE "\"resize: " "\"schedsim-resize: " page "${page}")
  string(REPLACE "$ resize " "$ schedsim-resize " page "${page}")
  file(WRITE ${OUTPUT} "${page}")
else()
  message(FATAL_ERROR "give -DLICENSE= or -DPAGE=, and -DOUTPUT=")
endif()
