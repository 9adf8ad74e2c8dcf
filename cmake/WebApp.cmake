# The web build's program: brickhaul.js + brickhaul.wasm, and brickhaul.data with the assets and
# fonts laid out as the native program finds them (assets/ in the working folder, the fonts at
# their Debian paths). scripts/web adds the page (web/) beside them.
set(BH_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder the web build is written to")
set_target_properties(brickhaul PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${BH_WEB_OUT}")
set(fonts /usr/share/fonts/truetype/dejavu)
target_link_options(brickhaul PRIVATE
  "-sALLOW_MEMORY_GROWTH=1" "-sINITIAL_MEMORY=67108864"
  "-sENVIRONMENT=web" "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2"
  "-sEXPORTED_FUNCTIONS=_main,_bh_web_state,_bh_web_screen,_bh_web_stored" "-sEXPORTED_RUNTIME_METHODS=UTF8ToString"
  "-lidbfs.js" "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/platform.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/examples"
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/README.md"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
set_property(TARGET brickhaul APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/platform.js")
