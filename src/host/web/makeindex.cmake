# cmake -DSOURCE=index.html -DCSS=style.css -DOUT=site/index.html -P makeindex.cmake
# The site's index.html with its style inline: a stylesheet fetched on its
# own arrives after the browser has laid the page out once without it, and
# the page is laid out twice while the program compiles.
file(READ ${SOURCE} html)
file(READ ${CSS} css)
set(link "<link rel=\"stylesheet\" href=\"style.css\">")
string(FIND "${html}" "${link}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "makeindex: index.html has no ${link}")
endif()
string(REPLACE "${link}" "<style>\n${css}</style>" html "${html}")
file(WRITE ${OUT} "${html}")
