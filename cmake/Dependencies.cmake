# Every dependency is a Debian package (scripts/deps.sh installs them); nothing is downloaded.
if(EMSCRIPTEN)
  include(cmake/WebBuild.cmake)
  return()
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SDL2 REQUIRED)
find_package(Bullet REQUIRED)
find_package(Freetype REQUIRED)
# Pictures from files (thumbnails) are decoded by libpng, a decoder built for untrusted input.
find_package(PNG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SDL2_MIXER IMPORTED_TARGET SDL2_mixer)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb /usr/include REQUIRED)

# What engine headers may expose to the game: only our own types, the JSON library and SDL keycodes.
add_library(zelvar_deps_public INTERFACE)
target_link_libraries(zelvar_deps_public INTERFACE nlohmann_json::nlohmann_json Threads::Threads)

# Bullet, GL, fonts and stb stay behind the engine's own types.
add_library(zelvar_deps_private INTERFACE)
target_include_directories(zelvar_deps_private INTERFACE ${BULLET_INCLUDE_DIRS} ${STB_INCLUDE_DIR})
target_link_libraries(zelvar_deps_private INTERFACE
  SDL2::SDL2 ${BULLET_LIBRARIES} Freetype::Freetype PNG::PNG PkgConfig::EPOXY)
target_compile_definitions(zelvar_deps_private INTERFACE ZELVAR_HAVE_LIBPNG=1)
if(SDL2_MIXER_FOUND)
  target_link_libraries(zelvar_deps_private INTERFACE PkgConfig::SDL2_MIXER)
  target_compile_definitions(zelvar_deps_private INTERFACE ZELVAR_HAVE_SDL_MIXER=1)
endif()
