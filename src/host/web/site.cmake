# The site: index.html, page.js, style.css, vornel.js and vornel.wasm in
# one folder, with the manifest, the icon and the service worker that make
# it an app that opens offline; the fixed data files and the sample crops
# built into the .wasm. Beside the site, vornel.html: the same page in one
# file, the program inside it, that opens from disk as well.
# VORNEL_WEB_DATA_DIR names the folder where the native build's mkdata put
# the data files.
set(VORNEL_WEB_DATA_DIR "" CACHE PATH "the fixed data files the page carries")
set(VORNEL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(VORNEL_SINGLE_HTML ${CMAKE_BINARY_DIR}/vornel.html)
set(web_src ${CMAKE_SOURCE_DIR}/src/host/web)
set(web_data_files gralden.pal tiles.til egafont.fnt title.int mainscrn.int
  samples/wheat.crp samples/maize.crp samples/tomato.crp)

set(web_embed)
set(web_data_paths)
foreach(f ${web_data_files})
  list(APPEND web_embed "SHELL:--embed-file ${VORNEL_WEB_DATA_DIR}/${f}@/share/vornel/${f}")
  list(APPEND web_data_paths ${VORNEL_WEB_DATA_DIR}/${f})
endforeach()

# The program twice from the same objects: vornel.js + vornel.wasm for the
# site, and one vornel.js with the .wasm inside for the single file.
add_library(vornel_web_main OBJECT ${CMAKE_SOURCE_DIR}/src/host/main_web.cpp)
target_link_libraries(vornel_web_main PRIVATE vornel_host_web vornel_sheet vornel_shell)
function(vornel_web_program target dir)
  add_executable(${target} $<TARGET_OBJECTS:vornel_web_main>)
  target_link_libraries(${target} PRIVATE vornel_host_web vornel_sheet vornel_shell)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME vornel SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dir})
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "SHELL:-sASYNCIFY_IMPORTS=['web_sleep','web_decode_picture_file']"
    -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sFILESYSTEM=1 -lidbfs.js
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','stringToUTF8','lengthBytesUTF8','UTF8ToString']"
    "SHELL:--js-library ${web_src}/library_vornel.js"
    "SHELL:--pre-js ${web_src}/prejs.js"
    ${web_embed} ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${web_src}/library_vornel.js ${web_src}/prejs.js ${web_data_paths})
endfunction()
vornel_web_program(vornel-web ${VORNEL_SITE_DIR})
vornel_web_program(vornel-web-single ${CMAKE_BINARY_DIR}/single -sSINGLE_FILE=1)

# The picture decoder the page runs in a worker: the import's own decoder
# alone, vornel-decode.js + .wasm beside the program (in the single file,
# one script the page makes its worker from).
function(vornel_web_decoder target dir)
  add_executable(${target} ${CMAKE_SOURCE_DIR}/src/host/main_decode.cpp)
  target_link_libraries(${target} PRIVATE vornel_import)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME vornel-decode SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dir})
  target_link_options(${target} PRIVATE --no-entry -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH
    "SHELL:-sEXPORTED_FUNCTIONS=['_vornel_decode','_malloc','_free']"
    "SHELL:--pre-js ${web_src}/decoderjs.js" ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_src}/decoderjs.js)
endfunction()
vornel_web_decoder(vornel-decode ${VORNEL_SITE_DIR})
vornel_web_decoder(vornel-decode-single ${CMAKE_BINARY_DIR}/single -sSINGLE_FILE=1)

# The page's own files beside the program.
set(site_pages index.html page.js style.css manifest.webmanifest)
foreach(f ${site_pages})
  configure_file(${web_src}/site/${f} ${VORNEL_SITE_DIR}/${f} COPYONLY)
endforeach()
configure_file(${VORNEL_WEB_DATA_DIR}/icon/vornel.svg ${VORNEL_SITE_DIR}/icon.svg COPYONLY)
configure_file(${VORNEL_WEB_DATA_DIR}/icon/vornel.png ${VORNEL_SITE_DIR}/icon.png COPYONLY)

# The service worker keeps the site's files in a cache named after a hash
# of them all: a new build is a new cache, and the old one goes.
set(site_cached index.html page.js style.css manifest.webmanifest icon.svg icon.png vornel.js vornel.wasm
  vornel-decode.js vornel-decode.wasm)
string(REPLACE ";" "," site_cached_arg "${site_cached}")
add_custom_command(OUTPUT ${VORNEL_SITE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${VORNEL_SITE_DIR} -DTEMPLATE=${web_src}/sw.js.in -DFILES=${site_cached_arg}
    -P ${web_src}/makesw.cmake
  DEPENDS vornel-web vornel-decode ${web_src}/sw.js.in ${web_src}/makesw.cmake
    ${web_src}/site/index.html ${web_src}/site/page.js ${web_src}/site/style.css ${web_src}/site/manifest.webmanifest
  COMMENT "The service worker for this build" VERBATIM)

# The single file: the page with its style, script and program inline.
add_custom_command(OUTPUT ${VORNEL_SINGLE_HTML}
  COMMAND ${CMAKE_COMMAND} -DSITE=${VORNEL_SITE_DIR} -DPROGRAM=${CMAKE_BINARY_DIR}/single/vornel.js
    -DDECODER=${CMAKE_BINARY_DIR}/single/vornel-decode.js -DOUT=${VORNEL_SINGLE_HTML} -P ${web_src}/makesingle.cmake
  DEPENDS vornel-web-single vornel-decode-single ${web_src}/makesingle.cmake
    ${web_src}/site/index.html ${web_src}/site/page.js ${web_src}/site/style.css
  COMMENT "The page in one file: vornel.html" VERBATIM)
add_custom_target(vornel_web_extras ALL DEPENDS ${VORNEL_SITE_DIR}/sw.js ${VORNEL_SINGLE_HTML})
