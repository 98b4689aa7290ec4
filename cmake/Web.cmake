# The game for a browser page: WebAssembly from the same sources, with the
# browser's host files and main (src/platform/host/web), built
# with the toolchain file and libraries that scripts/web makes. The site
# lands in ${CMAKE_BINARY_DIR}/site: the page, its script, the program
# (shardfall.js and .wasm) and the assets packed as preloaded data.

set(WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is put together")
set(WEB_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web)

add_executable(shardfall ${HOST_DIR}/main.cpp)
target_link_libraries(shardfall PRIVATE shardfall_platform)
set_target_properties(shardfall PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
target_link_options(shardfall PRIVATE
  ${SHARDFALL_WEB_LINK_OPTIONS}
  # The decoded sounds take most of the heap; it grows as they come.
  -sALLOW_MEMORY_GROWTH=1
  # The stored files live in a folder in memory that the page keeps in
  # IndexedDB (web/store.js), the assets in the packed data, preloaded
  # before main runs.
  -sFORCE_FILESYSTEM=1
  "--preload-file=${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
  --exclude-file=*.md
  # The page's script keeps the Module; the runtime stays when main returns.
  # It calls into the program through the functions of page_calls.cpp.
  -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_shardfall_closing,_shardfall_input,_shardfall_merge_highscores,_shardfall_watch,_shardfall_chosen_replay,_shardfall_touch,_shardfall_touch_shown,_shardfall_tap]
  -sENVIRONMENT=web
  # The canvas's pixels: never more across than the logical screen is wide.
  "--js-library=${CMAKE_CURRENT_SOURCE_DIR}/${HOST_DIR}/canvas_pixels.js")
set_property(TARGET shardfall APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets
             ${CMAKE_CURRENT_SOURCE_DIR}/${HOST_DIR}/canvas_pixels.js)

# The replay checker for node, from the same sources as the desktop's:
# build-web/shardfall-replay.js, run as `node shardfall-replay.js verify FILE`
# in a folder holding assets/ (node's own file system).
get_filename_component(WEB_OUT ${WEB_SITE} DIRECTORY)
add_executable(shardfall-replay src/platform/host/replay/main.cpp)
target_link_libraries(shardfall-replay PRIVATE shardfall_platform_core)
set_target_properties(shardfall-replay PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_OUT})
# The program compiles at once from its file: node's own fetch, which the
# runtime's asynchronous start would use, takes no file paths.
target_link_options(shardfall-replay PRIVATE ${SHARDFALL_WEB_LINK_OPTIONS} -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1
                    -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)

# The page and what it shows beside the program.
# page.js starts the rest: download.js (the downloads and their checks, with
# sha256.js where the browser has no digest of its own), store.js (the
# stored files in IndexedDB), replays.js (games watched from a link or a
# dropped file, and the table's links), touch.js (the touch controls, with
# touch.css) and offline.js (the service worker, sw.js, that keeps the build
# for offline play). manifest.webmanifest makes the page an app a browser can
# install, with the game's icons.
set(WEB_PAGE_FILES index.html page.js download.js sha256.js store.js replays.js page.css touch.js touch.css offline.js
    manifest.webmanifest)
set(WEB_PAGE_OUTPUTS)
foreach(file ${WEB_PAGE_FILES} sw.js)
  add_custom_command(OUTPUT ${WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/${file} ${WEB_SITE}/${file}
    DEPENDS ${WEB_PAGE_DIR}/${file} VERBATIM)
  list(APPEND WEB_PAGE_OUTPUTS ${WEB_SITE}/${file})
endforeach()
# The icons: the page's own, and the manifest's.
set(WEB_ICONS icon.png:64 icon-192.png:192 icon-512.png:512)
foreach(icon ${WEB_ICONS})
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 file)
  list(GET icon 1 size)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/${size}.png)
  add_custom_command(OUTPUT ${WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${WEB_SITE}/${file}
    DEPENDS ${source} VERBATIM)
  list(APPEND WEB_PAGE_FILES ${file})
  list(APPEND WEB_PAGE_OUTPUTS ${WEB_SITE}/${file})
endforeach()
# The list of the build's files with their sizes and checksums: those the
# page downloads itself, and the page's own, which the service worker keeps
# (the worker's own file is the browser's to keep). Written again whenever
# one of them changes.
list(JOIN WEB_PAGE_FILES "," WEB_LISTED)
add_custom_command(OUTPUT ${WEB_SITE}/files.json
  COMMAND ${CMAKE_COMMAND} -DSITE=${WEB_SITE} "-DFILES=${WEB_LISTED}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_manifest.cmake
  DEPENDS shardfall ${WEB_PAGE_OUTPUTS} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_manifest.cmake VERBATIM)
add_custom_target(web_page ALL DEPENDS ${WEB_PAGE_OUTPUTS} ${WEB_SITE}/files.json)

# The unit tests, built for node: the logic's, and the platform's that need
# neither a display nor threads nor processes of their own. They read their
# fixtures from the checkout (NODERAWFS: node's own file system).
if(SHARDFALL_TESTS)
  enable_testing()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(WEB_PLATFORM_TESTS draw_list png_check prepared_sounds replays vorbis_decoder window_fit window_settings
      work_pool)
  list(TRANSFORM WEB_PLATFORM_TESTS REPLACE "(.+)" "${CMAKE_CURRENT_SOURCE_DIR}/tests/unit/platform/\\1_test.cpp"
       OUTPUT_VARIABLE PLATFORM_TEST_SOURCES)
  # And the page's own pieces of the program (src/platform/host/web).
  list(APPEND PLATFORM_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit/web/highscore_merge_test.cpp)
  add_executable(logic_tests ${LOGIC_TEST_SOURCES})
  target_link_libraries(logic_tests PRIVATE shardfall_logic gtest_main)
  add_executable(platform_tests ${PLATFORM_TEST_SOURCES})
  target_link_libraries(platform_tests PRIVATE shardfall_platform gtest_main)
  foreach(tests logic_tests platform_tests)
    target_include_directories(${tests} PRIVATE tests/fakes)
    target_compile_definitions(${tests} PRIVATE SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    # As on the desktop: the test code unoptimised, GoogleTest precompiled.
    target_compile_options(${tests} PRIVATE -O0)
    target_precompile_headers(${tests} PRIVATE <gtest/gtest.h> <memory> <string> <vector>)
    target_link_options(${tests} PRIVATE ${SHARDFALL_WEB_LINK_OPTIONS} -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1
                        -sENVIRONMENT=node -sEXIT_RUNTIME=1)
    add_test(NAME web.${tests} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${tests}>)
    set_tests_properties(web.${tests} PROPERTIES TIMEOUT 600)
  endforeach()
endif()
