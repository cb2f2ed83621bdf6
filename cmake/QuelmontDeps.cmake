# Third-party libraries, found once for every folder.
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CJSON REQUIRED IMPORTED_TARGET libcjson)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(OPENCC REQUIRED IMPORTED_TARGET opencc)
if(QM_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QM_TESTS OR QM_BENCH)
  # Reference implementation the option model's test and benchmark compare
  # against.
  pkg_check_modules(QUANTLIB REQUIRED IMPORTED_TARGET quantlib)
  # Its -fopenmp link flag would have clang look for its own OpenMP runtime;
  # the library already names the one it was built with (libgomp).
  list(REMOVE_ITEM QUANTLIB_LDFLAGS_OTHER -fopenmp)
endif()
if(QM_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(QM_GUI)
  # moc runs only in the window folders (see the top CMakeLists.txt).
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test WebEngineWidgets)
endif()
