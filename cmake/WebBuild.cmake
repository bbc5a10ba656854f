# The browser build (Emscripten, WebGL 2): dependencies come from ZELVAR_WEB_DEPS, a prefix that
# web.sh fills by building Debian's sources of SDL2, Bullet and FreeType with Emscripten, plus
# copies of the header-only JSON and stb libraries. Included by Dependencies.cmake only when
# EMSCRIPTEN is set, so the native presets never see it.
set(ZELVAR_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Emscripten-built dependencies")
set(_inc "${ZELVAR_WEB_DEPS}/include")
set(_lib "${ZELVAR_WEB_DEPS}/lib")
foreach(f nlohmann/json.hpp stb/stb_image.h SDL2/SDL.h bullet/btBulletDynamicsCommon.h freetype2/ft2build.h)
  if(NOT EXISTS "${_inc}/${f}")
    message(FATAL_ERROR "${_inc}/${f} is missing: run ./web.sh, which builds the browser dependencies")
  endif()
endforeach()

# No threads: a page may use them only when it is served cross-origin isolated, and ours need not be.
set(ZELVAR_WEB_COMPILE -fexceptions -Wno-deprecated-experimental-coroutine)
add_compile_options(${ZELVAR_WEB_COMPILE})

add_library(zelvar_deps_public INTERFACE)
target_include_directories(zelvar_deps_public SYSTEM INTERFACE "${_inc}" "${CMAKE_SOURCE_DIR}/web/compat")

add_library(zelvar_deps_private INTERFACE)
target_include_directories(zelvar_deps_private SYSTEM INTERFACE
  "${_inc}/SDL2" "${_inc}/bullet" "${_inc}/freetype2" "${_inc}/stb")
target_link_libraries(zelvar_deps_private INTERFACE
  "${_lib}/libSDL2.a"
  "${_lib}/libBulletDynamics.a" "${_lib}/libBulletCollision.a" "${_lib}/libLinearMath.a"
  "${_lib}/libfreetype.a")

# Links a program as the page's WebAssembly module with the shipped content packed beside it.
function(zelvar_web_executable target)
  set(site "${CMAKE_BINARY_DIR}/site")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js")
  set(fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
            /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
  set(pack "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
           "SHELL:--exclude-file *.md")
  foreach(f IN LISTS fonts)
    list(APPEND pack "SHELL:--preload-file ${f}@${f}")
  endforeach()
  target_link_options(${target} PRIVATE
    -fexceptions
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]"
    "SHELL:-s EXPORTED_FUNCTIONS=[_main,_malloc,_free,_zelvar_web_query]"
    # SDL's audio code calls these JavaScript helpers; its own build would have asked for them.
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    ${pack})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/index.html" "${site}/index.html")
endfunction()
