# Every third-party library the project links, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.2 luabind)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2 fontconfig)
pkg_check_modules(IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg)
find_package(Boost REQUIRED)

add_library(te_deps INTERFACE)
target_compile_definitions(te_deps INTERFACE LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
# A system include: stb's headers are a library's sources, whose warnings are not the project's.
target_include_directories(te_deps SYSTEM INTERFACE /usr/include/stb)
target_link_libraries(te_deps INTERFACE
  PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::LUA PkgConfig::FFMPEG
  PkgConfig::FREETYPE PkgConfig::IMAGES PkgConfig::IMGUI Boost::boost stb Threads::Threads ${CMAKE_DL_LIBS})
