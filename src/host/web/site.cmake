# The site: index.html, page.js, style.css, vornel.js and vornel.wasm in
# one folder, the fixed data files built into the .wasm. VORNEL_WEB_DATA_DIR
# names the folder where the native build's mkdata put them.
set(VORNEL_WEB_DATA_DIR "" CACHE PATH "the fixed data files the page carries")
set(VORNEL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(web_src ${CMAKE_SOURCE_DIR}/src/host/web)
set(web_data_files gralden.pal tiles.til egafont.fnt title.int mainscrn.int)

add_executable(vornel-web ${CMAKE_SOURCE_DIR}/src/host/main_web.cpp)
target_link_libraries(vornel-web PRIVATE vornel_host_web vornel_sheet vornel_shell)
set_target_properties(vornel-web PROPERTIES OUTPUT_NAME vornel SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${VORNEL_SITE_DIR})

set(web_embed)
set(web_data_paths)
foreach(f ${web_data_files})
  list(APPEND web_embed "SHELL:--embed-file ${VORNEL_WEB_DATA_DIR}/${f}@/share/vornel/${f}")
  list(APPEND web_data_paths ${VORNEL_WEB_DATA_DIR}/${f})
endforeach()
target_link_options(vornel-web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "SHELL:-sASYNCIFY_IMPORTS=['web_sleep']"
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sFILESYSTEM=1
  "SHELL:-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','stringToUTF8','lengthBytesUTF8','UTF8ToString']"
  "SHELL:--js-library ${web_src}/library_vornel.js"
  "SHELL:--pre-js ${web_src}/prejs.js"
  ${web_embed})
set_property(TARGET vornel-web APPEND PROPERTY LINK_DEPENDS
  ${web_src}/library_vornel.js ${web_src}/prejs.js ${web_data_paths})

# The page's own files beside the program.
foreach(f index.html page.js style.css)
  configure_file(${web_src}/site/${f} ${VORNEL_SITE_DIR}/${f} COPYONLY)
endforeach()
