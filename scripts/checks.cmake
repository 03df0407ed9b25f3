# The initial cache of the project's own builds (cmake -C scripts/checks.cmake):
# the builds that the tests run on hold no warning, so one stops them.
set(CMAKE_COMPILE_WARNING_AS_ERROR ON CACHE BOOL "Warnings stop the build" FORCE)
