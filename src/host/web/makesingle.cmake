# cmake -DSITE=dir -DPROGRAM=vornel.js -DDECODER=vornel-decode.js -DOUT=vornel.html -P makesingle.cmake
# The site's index.html (its style inline already) with page.js and the program (built with
# the .wasm inside) inline; without the manifest, the service worker and
# the .wasm's early compile,
# which a page opened from disk cannot have.
file(READ ${SITE}/index.html html)
file(READ ${SITE}/page.js page)
file(READ ${PROGRAM} program)
file(READ ${DECODER} decoder)
foreach(part page program decoder)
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
string(FIND "${html}" "<script>\n// The program compiled as it streams in" early)
string(FIND "${html}" "</script>\n<style>" early_end)
if(early EQUAL -1 OR early_end EQUAL -1)
  message(FATAL_ERROR "makesingle: index.html has no early compile of vornel.wasm")
endif()
math(EXPR early_len "${early_end} + 10 - ${early}")
string(SUBSTRING "${html}" ${early} ${early_len} early_script)
swap("${early_script}" "")
swap("<link rel=\"manifest\" href=\"manifest.webmanifest\">\n" "")
# The decoder's script, for the page to make its worker from.
swap("<script src=\"page.js\"></script>"
  "<script type=\"text/plain\" id=\"decoder-program\">\n${decoder}</script>\n<script>\n${page}</script>")
swap("<script src=\"vornel.js\" onerror=\"Module.vornelNoProgram()\"></script>" "<script>\n${program}</script>")
file(WRITE ${OUT} "${html}")
