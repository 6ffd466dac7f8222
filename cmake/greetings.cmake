# The greetings text (assets/greetings.txt) compiled into the program as
# generated/greeting_text.h. The text is checked at build time: exactly 24
# lines of exactly 10 characters, lowercase letters and spaces only (the
# font has glyphs for nothing else); anything else fails the build and names
# the line.
#
# This file works two ways: included from the top level it adds the rule;
# run with cmake -DINPUT=... -DOUTPUT=... -P it checks and writes the header.

if(CMAKE_SCRIPT_MODE_FILE)
  set(lines_wanted 24)
  set(width 10)
  file(READ "${INPUT}" text)
  if(NOT text MATCHES "^[a-z \n]*$")
    string(REGEX REPLACE "[a-z \n]" "" bad "${text}")
    string(SUBSTRING "${bad}" 0 1 first_bad)
    message(FATAL_ERROR "${INPUT}: only lowercase letters and spaces are allowed, found '${first_bad}'")
  endif()
  # One final newline ends the last line. Splitting on newlines into a CMake
  # list is safe: no ';' got past the check above.
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH lines count)
  if(NOT count EQUAL lines_wanted)
    message(FATAL_ERROR "${INPUT}: ${count} lines, want ${lines_wanted}")
  endif()
  set(body "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(LENGTH "${line}" length)
    if(NOT length EQUAL width)
      message(FATAL_ERROR "${INPUT}:${number}: '${line}' has ${length} characters, want ${width} (pad with spaces)")
    endif()
    string(APPEND body "    \"${line}\"\n")
  endforeach()
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from assets/greetings.txt by cmake/greetings.cmake; edit the text.\n"
    "#pragma once\n\n#include <string_view>\n\nnamespace effects {\n\n"
    "// ${lines_wanted} lines of ${width} characters back to back; line e is line e % 4 of page e / 4.\n"
    "inline constexpr std::string_view GreetingText =\n${body};\n\n}  // namespace effects\n")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

set(greeting_source ${CMAKE_SOURCE_DIR}/assets/greetings.txt)
set(greeting_header ${CMAKE_BINARY_DIR}/generated/greeting_text.h)
add_custom_command(
  OUTPUT ${greeting_header}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${greeting_source} -DOUTPUT=${greeting_header}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${greeting_source} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking and compiling the greetings text"
  VERBATIM)
target_sources(glyphwerk_core PRIVATE ${greeting_header})
