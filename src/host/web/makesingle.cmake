# cmake -DSITE=dir -DPROGRAM=vornel.js -DOUT=vornel.html -P makesingle.cmake
# The site's index.html with style.css, page.js and the program (built with
# the .wasm inside) inline; without the manifest, the service worker and
# the .wasm's preload,
# which a page opened from disk cannot have.
file(READ ${SITE}/index.html html)
file(READ ${SITE}/style.css css)
file(READ ${SITE}/page.js page)
file(READ ${PROGRAM} program)
foreach(part page program)
  # A script inline ends at the first "</script": none may be inside.
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "makesingle: ${part} holds </script and cannot go inline")
  endif()
endforeach()
function(swap from to)
  string(FIND "${html}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "makesingle: index.html has no ${from}")
  endif()
  string(REPLACE "${from}" "${to}" html "${html}")
  set(html "${html}" PARENT_SCOPE)
endfunction()
swap("<link rel=\"preload\" href=\"vornel.wasm\" as=\"fetch\" type=\"application/wasm\" crossorigin>\n" "")
swap("<link rel=\"stylesheet\" href=\"style.css\">" "<style>\n${css}</style>")
swap("<link rel=\"manifest\" href=\"manifest.webmanifest\">\n" "")
swap("<script src=\"page.js\"></script>" "<script>\n${page}</script>")
swap("<script src=\"vornel.js\" onerror=\"Module.vornelNoProgram()\"></script>" "<script>\n${program}</script>")
file(WRITE ${OUT} "${html}")
