# Fails when a file of the engine, the console or the window's own code
# includes a Qt header: Qt is reached only from inside the component layer.
file(GLOB_RECURSE sources
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
  ${ROOT}/console/*.h ${ROOT}/console/*.cpp
  ${ROOT}/gui/*.h ${ROOT}/gui/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]+/)")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" offenders "${offenders}")
  message(FATAL_ERROR "Qt headers outside vcl/:\n${offenders}")
endif()
