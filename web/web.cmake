# The browser build's page: coral-rush.js/.wasm, the packaged assets (coral-rush.data) and the
# page around them (index.html, coral.js), all in the build folder.

set(CORAL_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "where DejaVu Sans is (fonts-dejavu-core)")
set(CORAL_WEB_PACK
  "${CMAKE_SOURCE_DIR}/assets/art@/assets/art"
  "${CMAKE_SOURCE_DIR}/assets/config@/assets/config"
  "${CMAKE_SOURCE_DIR}/assets/Levels@/assets/Levels"
  "${CMAKE_SOURCE_DIR}/assets/sounds@/assets/sounds"
  "${CMAKE_SOURCE_DIR}/assets/store@/assets/store"
  "${CMAKE_SOURCE_DIR}/assets/ui@/assets/ui"
  "${CORAL_FONT_DIR}/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
  "${CORAL_FONT_DIR}/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf"
  # the scene the frame-time measure plays (README: rainbow sweep)
  "${CMAKE_SOURCE_DIR}/tests/fixtures/levels/rainbow_9x9.json@/fixtures/rainbow_9x9.json")

set(CORAL_WEB_LINK
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency
  # what SDL's browser back end calls in emscripten's library
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_library_funcs.json"
  -lidbfs.js
  "SHELL:--exclude-file *README.md")
foreach(entry ${CORAL_WEB_PACK})
  list(APPEND CORAL_WEB_LINK "SHELL:--preload-file ${entry}")
endforeach()
target_link_options(coral-rush PRIVATE ${CORAL_WEB_LINK})

# The package changes with any asset: relink when one does.
file(GLOB_RECURSE CORAL_WEB_ASSETS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/art/* ${CMAKE_SOURCE_DIR}/assets/config/* ${CMAKE_SOURCE_DIR}/assets/Levels/*
  ${CMAKE_SOURCE_DIR}/assets/sounds/* ${CMAKE_SOURCE_DIR}/assets/store/* ${CMAKE_SOURCE_DIR}/assets/ui/*)
set_property(TARGET coral-rush APPEND PROPERTY LINK_DEPENDS ${CORAL_WEB_ASSETS})

# The page itself.
foreach(page index.html coral.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${CMAKE_BINARY_DIR}/${page} COPYONLY)
endforeach()
