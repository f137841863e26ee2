# The browser build's page: coral-rush.js/.wasm, the packaged assets in two packs
# (coral-rush-start.data and coral-rush-rest.data) and the page around them (index.html,
# coral.js, the service worker and the app's manifest), laid out in the build folder's site/
# for the server.

set(CORAL_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "where DejaVu Sans is (fonts-dejavu-core)")

# The two faces cut down to the characters below (fontTools' subsetter, python3-fonttools):
# 0.3 MB instead of 1.5 MB for a phone to wait for. The game writes Latin text and
# punctuation; the whole range up to U+03FF stays, since with less FreeType draws even the
# Latin letters slightly differently (found by comparing the window's pictures pixel for pixel).
set(CORAL_FONT_CHARS "U+0000-03FF,U+2000-20FF")
find_program(CORAL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(CORAL_WEB_FONTS)
foreach(face DejaVuSans DejaVuSans-Bold)
  set(cut ${CMAKE_BINARY_DIR}/fonts/${face}.ttf)
  add_custom_command(
    OUTPUT ${cut}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
    COMMAND ${CORAL_SYSTEM_PYTHON} -m fontTools.subset ${CORAL_FONT_DIR}/${face}.ttf
            --unicodes=${CORAL_FONT_CHARS} --layout-features=* --glyph-names --legacy-kern
            --drop-tables= --hinting-tables=* --passthrough-tables --no-recalc-bounds
            --output-file=${cut}
    DEPENDS ${CORAL_FONT_DIR}/${face}.ttf
    COMMENT "Cutting ${face} down to the game's characters"
    VERBATIM)
  list(APPEND CORAL_WEB_FONTS ${cut})
endforeach()
add_custom_target(coral-web-fonts DEPENDS ${CORAL_WEB_FONTS})
add_dependencies(coral-rush coral-web-fonts)

set(CORAL_WEB_PACK
  "${CMAKE_SOURCE_DIR}/assets/art@/assets/art"
  "${CMAKE_SOURCE_DIR}/assets/config@/assets/config"
  "${CMAKE_SOURCE_DIR}/assets/Levels@/assets/Levels"
  "${CMAKE_SOURCE_DIR}/assets/sounds@/assets/sounds"
  "${CMAKE_SOURCE_DIR}/assets/store@/assets/store"
  "${CMAKE_SOURCE_DIR}/assets/ui@/assets/ui"
  "${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
  "${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf"
  # the scene the frame-time measure plays (README: rainbow sweep)
  "${CMAKE_SOURCE_DIR}/tests/fixtures/levels/rainbow_9x9.json@/fixtures/rainbow_9x9.json")

set(CORAL_WEB_LINK
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
  # the packaged files come in the page's own two packs (web/pack.mjs), not emscripten's
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency
  # what SDL's browser back end calls in emscripten's library
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_library_funcs.json"
  -lidbfs.js)
target_link_options(coral-rush PRIVATE ${CORAL_WEB_LINK})
# Without the C library's character set tables: 107 kB less for a phone to download.
target_sources(coral-rush PRIVATE ${CMAKE_SOURCE_DIR}/web/no_iconv.cpp)

# The packaged files in two: what the start screen needs, which the first frame waits for, and
# the rest, fetched while the player is on the start screen (web/pack.mjs says which is which).
find_program(CORAL_NODE node REQUIRED)
file(GLOB_RECURSE CORAL_WEB_ASSETS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/art/* ${CMAKE_SOURCE_DIR}/assets/config/* ${CMAKE_SOURCE_DIR}/assets/Levels/*
  ${CMAKE_SOURCE_DIR}/assets/sounds/* ${CMAKE_SOURCE_DIR}/assets/store/* ${CMAKE_SOURCE_DIR}/assets/ui/*)
set(CORAL_WEB_PACKS ${CMAKE_BINARY_DIR}/coral-rush-start.data ${CMAKE_BINARY_DIR}/coral-rush-rest.data)
add_custom_command(
  OUTPUT ${CORAL_WEB_PACKS}
  COMMAND ${CORAL_NODE} ${CMAKE_SOURCE_DIR}/web/pack.mjs ${CORAL_WEB_PACKS} ${CORAL_WEB_PACK}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/pack.mjs ${CORAL_WEB_ASSETS} ${CORAL_WEB_FONTS}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/levels/rainbow_9x9.json
  COMMENT "Packing the game's files: the start screen's, and the rest"
  VERBATIM)
add_custom_target(coral-web-packs DEPENDS ${CORAL_WEB_PACKS})

# What the server hands out (web/stage.mjs): the game's files and the page's, named by their
# content's hash and compressed once, in site/, with the list of them the server keeps to.
file(GLOB CORAL_WEB_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/icons/*.png)
set(CORAL_WEB_PAGE index.html coral.js sw.js manifest.webmanifest stage.mjs)
list(TRANSFORM CORAL_WEB_PAGE PREPEND ${CMAKE_SOURCE_DIR}/web/)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/site/files.json
  COMMAND ${CORAL_NODE} ${CMAKE_SOURCE_DIR}/web/stage.mjs ${CMAKE_BINARY_DIR}
  DEPENDS coral-rush ${CORAL_WEB_PACKS} ${CORAL_WEB_PAGE} ${CORAL_WEB_ICONS}
  COMMENT "Laying out the page's files in site/"
  VERBATIM)
add_custom_target(coral-web-site ALL DEPENDS ${CMAKE_BINARY_DIR}/site/files.json)
