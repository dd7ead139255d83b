# The Debian package, built by scripts/package.sh with CPack: one package,
# sigmetra, holding everything the install rules put under /usr. The
# libraries it depends on are found by dpkg-shlibdeps; the programs are
# stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sigmetra)
set(CPACK_PACKAGE_VENDOR "Sigmetra developers")
set(CPACK_PACKAGE_CONTACT "${SIGMETRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "signal viewer showing the effect of two high-cut filters")
set(CPACK_PACKAGE_DESCRIPTION [=[
Sigmetra measures and displays a signed 16-bit signal and shows what two
simple FIR high-cut (low-pass) filters do to it: Type A (7 taps, delay 3
samples) and Type B (11 taps, delay 5 samples).

SigmetraView is a Qt window that draws the signal unfiltered and through
both filters, one minimum and maximum per pixel column, over a graph whose
vertical scale starts at ±3000 and can be magnified and moved. The signal
is a built-in demo sine or a file: text of one integer sample per line,
any sound file that libsndfile reads (WAV, FLAC, Ogg, MP3 and the rest),
or raw 16-bit samples. The window also draws the differences between the
signal and the filters' outputs, gives exact statistics of the view or a
selection, plots the filters' response, and saves the graph as PNG or SVG
and its columns as CSV.

SigmetraCon is a console program that prints the maximum, minimum and
filter delay of successive columns of the demo signal through filter
Type A, ten lines at a time.

sigmetra is the window's command-line twin for scripts: it reads the same
files (text, delimited columns, raw samples of any common format, sound
files) and prints the columns a trace draws, and, reading a file of any
length in bounded memory, exact statistics of a range of samples, the runs
of samples outside a band and Welch's power spectrum of a trace; and the
filters' magnitude response.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SIGMETRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The face the graph's labels are drawn in; without it they fall back to
# any monospace face.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-morisawa-bizud-gothic)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
