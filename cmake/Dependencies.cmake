if(EMSCRIPTEN)
  include(WebDependencies)
  return()
endif()

# Every library here comes from a Debian package that scripts/install-deps.sh installs.
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(Threads REQUIRED)

add_library(glm_headers INTERFACE)
target_compile_definitions(glm_headers INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

if(SHIFTBOT_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SHIFTBOT_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(bullet_lib INTERFACE)
target_link_libraries(bullet_lib INTERFACE PkgConfig::BULLET)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(sdl2_lib INTERFACE)
target_link_libraries(sdl2_lib INTERFACE PkgConfig::SDL2)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_library(epoxy_lib INTERFACE)
target_link_libraries(epoxy_lib INTERFACE PkgConfig::EPOXY)

# Debian's libstb ships the implementations in libstb.so; the headers live in /usr/include/stb.
find_library(STB_LIBRARY stb REQUIRED)
add_library(stb_lib INTERFACE)
target_include_directories(stb_lib INTERFACE /usr/include/stb)
target_link_libraries(stb_lib INTERFACE ${STB_LIBRARY})

find_package(pugixml REQUIRED)
