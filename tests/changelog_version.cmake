# The Debian packages carry the version of debian/changelog's first entry and the programs show
# the one in CMakeLists.txt: they must be the same number.
#   cmake -DVERSION=x.y.z -DCHANGELOG=path -P changelog_version.cmake
file(STRINGS "${CHANGELOG}" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^orv \\(([^)]+)\\) ")
    message(FATAL_ERROR "${CHANGELOG}: first line not read as 'orv (VERSION) ...': ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog has version ${CMAKE_MATCH_1}, CMakeLists.txt ${VERSION}")
endif()
