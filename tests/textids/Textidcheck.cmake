# Checks that code names every text id (txt::Ok, generated from
# core/Langtext.tsv as core/Textids.h) and never writes its number:
#
#   cmake -DROOT=<source tree> -P Textidcheck.cmake
#
# A line fails when it
# - asks for a text by a number: GetLangText(637), LangText(637),
#   FindLangText(language, 637);
# - turns a number into an id: TextId{637}, TextId(637), static_cast<TextId>(x);
# - gives an id a local name: constexpr TextId kTextAcc = txt::Acc;
#   constexpr auto kAcc = txt::Acc; #define TEXT_ACC txt::Acc. Code uses
#   txt::Acc itself, so that one id has one name across the tree.
# Only the files of kNumbered below may write ids as numbers, each for its
# reason.
# Files under a folder named "fixture" are test data of checks and are skipped.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "Textidcheck: pass -DROOT=<source tree>")
endif()

# Files that write text ids as numbers, and why.
set(kNumbered
  # The text table's own tests look up fixture tables by number.
  core/Langtext_test.cpp
)

set(id "[A-Za-z_][A-Za-z0-9_]*")
set(before "(^|[^A-Za-z0-9_])")
set(numberCall "${before}(GetLangText|LangText)[ ]*\\([ ]*-?[0-9]|${before}FindLangText[ ]*\\([^,()]*,[ ]*-?[0-9]")
set(conversion "${before}TextId[ ]*[({]|static_cast<[ ]*(const[ ]+)?TextId[ ]*>")
set(alias "${before}(constexpr|const|static)[ a-z]*[ ]+(TextId|auto)[ ]+${id}[ ]*(=[ ]*txt::${id}[ ]*;|\\{[ ]*txt::${id}[ ]*\\}[ ]*;)|#[ ]*define[ ]+${id}[ ]+txt::")

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB entries RELATIVE "${ROOT}" "${ROOT}/*")
set(sources "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(\\.|build)")
    file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${entry}/*.h" "${ROOT}/${entry}/*.cpp")
    list(APPEND sources ${found})
  endif()
endforeach()
list(FILTER sources EXCLUDE REGEX "(^|/)fixture/")
list(SORT sources)

set(faults 0)
foreach(source IN LISTS sources)
  if(source IN_LIST kNumbered)
    continue()
  endif()
  file(STRINGS "${ROOT}/${source}" lines REGEX "LangText|TextId|txt::")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${numberCall}")
      set(reason "asks for a text by its number")
    elseif(code MATCHES "${conversion}")
      set(reason "turns a number into a text id")
    elseif(code MATCHES "${alias}")
      set(reason "gives a text id a local name")
    else()
      continue()
    endif()
    string(STRIP "${line}" shown)
    message("${source}: ${reason} (use its txt:: name): ${shown}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "Textidcheck: ${faults} line(s) write a text id as a number or a local name")
endif()
list(LENGTH sources count)
message("Textidcheck: ${count} files name their text ids")
