# Fails when Qt shows outside the component layer: a file of the engine, the
# run-time library, the console, the signal file reader, the analysis, the
# sharing of work among cores, sigmetra or the window's own code, or a public header of the layer (every vcl/*.h but the private *_p.h), that includes a
# Qt header or names a Qt identifier (QWidget, QImage, Qt::, qobject_cast, a
# forward declaration "class QWidget;", also in a comment); and a file of
# those folders outside vcl/ that includes a private header of the layer; and
# a file of the run-time library that includes any header of the layer, since
# the run-time library is built and linked without it.
file(GLOB_RECURSE rtl ${ROOT}/rtl/*.h ${ROOT}/rtl/*.cpp)
file(GLOB_RECURSE outside
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
  ${ROOT}/rtl/*.h ${ROOT}/rtl/*.cpp
  ${ROOT}/console/*.h ${ROOT}/console/*.cpp
  ${ROOT}/signalfile/*.h ${ROOT}/signalfile/*.cpp
  ${ROOT}/analysis/*.h ${ROOT}/analysis/*.cpp
  ${ROOT}/parallel/*.h ${ROOT}/parallel/*.cpp
  ${ROOT}/cli/*.h ${ROOT}/cli/*.cpp
  ${ROOT}/gui/*.h ${ROOT}/gui/*.cpp)
file(GLOB public_headers ${ROOT}/vcl/*.h)
list(FILTER public_headers EXCLUDE REGEX "_p\\.h$")

# CMake's regular expressions have no word boundary: a name counts when no
# letter, digit or underscore stands before it.
set(qt_include "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]+/)")
set(qt_name "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9_]*|Q_[A-Z]|Qt[A-Z][A-Za-z0-9_]*|Qt::|qobject_cast|qApp[^A-Za-z0-9_]|qDebug|qWarning|qCritical|qFatal|qgetenv|qputenv|qEnvironmentVariable)")
set(private_include "^[ \t]*#[ \t]*include[ \t]*[<\"]vcl/[A-Za-z]+_p\\.h")
set(layer_include "^[ \t]*#[ \t]*include[ \t]*[<\"]vcl/")

set(offenders "")
foreach(source IN LISTS outside public_headers)
  file(STRINGS ${source} lines REGEX "${qt_include}|${qt_name}")
  foreach(line IN LISTS lines)
    list(APPEND offenders "${source}: Qt: ${line}")
  endforeach()
endforeach()
foreach(source IN LISTS outside)
  file(STRINGS ${source} lines REGEX "${private_include}")
  foreach(line IN LISTS lines)
    list(APPEND offenders "${source}: private header of the layer: ${line}")
  endforeach()
endforeach()
foreach(source IN LISTS rtl)
  file(STRINGS ${source} lines REGEX "${layer_include}")
  foreach(line IN LISTS lines)
    list(APPEND offenders "${source}: header of the layer in the run-time library: ${line}")
  endforeach()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" offenders "${offenders}")
  message(FATAL_ERROR "Qt or the layer where they do not belong:\n${offenders}")
endif()
