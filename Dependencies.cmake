# Every library the build uses, found once for the whole tree (all are Debian packages; see
# scripts/install-deps). Included by the top CMakeLists.txt, so each imported target is seen
# by every folder below it.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(OpenSSL REQUIRED COMPONENTS Crypto)          # core: the installation id
find_package(CURL REQUIRED)                               # server, dataserver/sync
find_package(pugixml REQUIRED)                            # server, platform's layout reader
pkg_check_modules(LIBPROXY REQUIRED IMPORTED_TARGET libproxy-1.0) # server
find_package(nlohmann_json 3 REQUIRED)                    # history, backtest, dataserver, tests
# Boost.Math (header-only): the backtest's t, normal and hypergeometric distributions, the
# statistics window's binomial quantiles.
find_package(Boost REQUIRED)
find_library(FLOATFANN_LIBRARY NAMES floatfann REQUIRED)  # predict
find_path(FLOATFANN_INCLUDE_DIR NAMES floatfann.h REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3) # dataserver/store
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)     # dataserver/store
if(NOT QUORVEL_FUZZ)
  pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd) # dataserver/service
  pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)    # dataserver/service
endif()
# The tests' own libraries: a build without them (scripts/run, scripts/package) needs none.
set(QUORVEL_TEST_LIBRARIES ${QUORVEL_TESTS})
if(QUORVEL_FUZZ)
  set(QUORVEL_TEST_LIBRARIES OFF)
endif()
if(QUORVEL_TEST_LIBRARIES)
  find_package(GTest REQUIRED)
  # The HTTP client and test server of the tests and benchmarks (the data server itself serves
  # with libmicrohttpd, the program fetches with libcurl).
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

if(QUORVEL_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Gui Widgets) # platform, resources, bench/canvas
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip) # platform: resources.zip
  if(QUORVEL_TEST_LIBRARIES)
    find_package(Qt6 REQUIRED COMPONENTS Test)                # tests/platform
    pkg_check_modules(E2E_XCB REQUIRED IMPORTED_TARGET xcb)   # tests/e2e
  endif()
endif()

if(QUORVEL_BENCH)
  find_package(benchmark REQUIRED)
  if(QUORVEL_WITH_QT)
    find_package(X11 REQUIRED) # bench/frames reads the screen's rows straight from the display
  endif()
endif()
