# The Debian package, made by CPack from what the install rules hold: `cpack -G DEB` in a build
# folder (scripts/package.sh builds and packages in one step). The package installs under /usr:
# /usr/lib/tarvelin with the programs (tarvelin and tarvelin-batch) and their companion files, the
# links in /usr/bin, the man pages tarvelin(1) and tarvelin-batch(1), and /usr/share/doc/tarvelin.
# Its version is the project's version; its dependencies are the shared libraries the installed
# programs use, as dpkg-shlibdeps finds them.
set(TARVELIN_MAINTAINER "TARVELIN maintainers <maintainers@tarvelin.invalid>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${TARVELIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARVELIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen terminal calculator for fixed-income securities")
# The long description; CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TARVELIN prices bills, notes, bonds, certificates of deposit and money-market
paper on one screen of a text terminal: price and yield, yields to call and
maturity, accrued interest, duration, convexity, the value of a basis point,
equivalent and after-tax yields, money amounts for a par amount and the return
to a horizon date, each by the conventions of the security's type. Securities
are kept in a small keyed database in the current folder; every field has help.
The batch program tarvelin-batch prices CSV files of securities, calc tickets
and the security database with the same engine, to the same figures.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarvelin_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs are stripped in the package; their debugging symbols stay in the build folder.
set(CPACK_STRIP_FILES ON)
include(CPack)
