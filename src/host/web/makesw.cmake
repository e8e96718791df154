# cmake -DSITE=dir -DTEMPLATE=sw.js.in -DFILES=a,b -P makesw.cmake
# Writes SITE/sw.js: the template with the list of the site's files and a
# version that is the hash of their contents.
string(REPLACE "," ";" FILES "${FILES}")
set(all "")
set(list "")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${f}:${h}\n")
  string(APPEND list "  '${f}',\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILE_LIST "${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
