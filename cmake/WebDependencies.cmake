# The libraries of the web build (emscripten), all from one prefix that scripts/web.sh fills
# from Debian's source packages and header-only packages: the same versions as the desktop,
# compiled for WebAssembly. Nothing here looks at the desktop's /usr/include or /usr/lib.
set(SHIFTBOT_WEB_PREFIX "" CACHE PATH "Third-party libraries built for the web (scripts/web.sh)")
if(NOT SHIFTBOT_WEB_PREFIX OR NOT EXISTS "${SHIFTBOT_WEB_PREFIX}/VERSIONS")
  message(FATAL_ERROR "The web build needs SHIFTBOT_WEB_PREFIX: run scripts/web.sh, which builds "
                      "the third-party libraries and passes it")
endif()
set(web_include ${SHIFTBOT_WEB_PREFIX}/include)
set(web_lib ${SHIFTBOT_WEB_PREFIX}/lib)

# Header-only libraries. fmt is used header-only here (its compiled part is a Debian
# library for the desktop only).
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${web_include})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
foreach(t nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${t} INTERFACE IMPORTED)
  target_include_directories(${t} SYSTEM INTERFACE ${web_include})
endforeach()

add_library(glm_headers INTERFACE)
target_include_directories(glm_headers SYSTEM INTERFACE ${web_include})
target_compile_definitions(glm_headers INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

add_library(bullet_lib INTERFACE)
target_include_directories(bullet_lib SYSTEM INTERFACE ${web_include}/bullet)
target_link_libraries(bullet_lib INTERFACE
  ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)

add_library(sdl2_lib INTERFACE)
target_include_directories(sdl2_lib SYSTEM INTERFACE ${web_include}/SDL2)
target_link_libraries(sdl2_lib INTERFACE ${web_lib}/libSDL2.a)

# WebGL2 is GL ES 3.0; its functions come with emscripten (see platform/render/Gl.h).
add_library(epoxy_lib INTERFACE)
target_link_options(epoxy_lib INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

add_library(stb_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/web/stb_implementations.c)
target_include_directories(stb_lib SYSTEM PUBLIC ${web_include}/stb)
target_compile_options(stb_lib PRIVATE -w)

add_library(pugixml::pugixml INTERFACE IMPORTED)
target_include_directories(pugixml::pugixml SYSTEM INTERFACE ${web_include})
target_link_libraries(pugixml::pugixml INTERFACE ${web_lib}/libpugixml.a)

# The toolchain's libc++ has only <experimental/coroutine> (see platform/core/Coroutine.h),
# which its compiler warns about in every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The game catches exceptions (the command line's --help and errors, bad content), so they are
# turned on: emscripten's default compiles every throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
