#!/usr/bin/env bash
# Builds the Debian package of Sigmetra with CPack: a Release build in
# build-package/ with Debian's own compiler and linker flags (hardening),
# then build-package/sigmetra_<version>_<arch>.deb, checked by lintian.
#   dpkg -i build-package/sigmetra_*.deb     installs it
# DEBFULLNAME and DEBEMAIL, when both are set, name the maintainer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Every hardening feature Debian knows, bind-now included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
maintainer=()
if [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer=("-DSIGMETRA_MAINTAINER=$DEBFULLNAME <$DEBEMAIL>")
fi
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DSIGMETRA_BUILD_BENCH=OFF "${maintainer[@]}"
cmake --build build-package -j "$(nproc)"
rm -f build-package/sigmetra_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/sigmetra_*.deb)
echo "package: $deb"
lintian --fail-on error "$deb"
