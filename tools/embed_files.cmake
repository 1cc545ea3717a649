# Writes a C++ source holding files as byte arrays: rarove::docs::kEmbeddedTemplates.
# Run as: cmake -DOUTPUT=file.cpp -DINPUTS=a.rtf|b.rtf -P embed_files.cmake
string(REPLACE "|" ";" inputs "${INPUTS}")
list(SORT inputs)
set(body "")
set(table "")
set(count 0)
foreach(input IN LISTS inputs)
  get_filename_component(name "${input}" NAME)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  if(hexLength EQUAL 0)
    message(FATAL_ERROR "embed_files: ${input} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # About 16 bytes a line.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const unsigned char file${count}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"${name}\", file${count}, sizeof file${count}},\n")
  math(EXPR count "${count} + 1")
endforeach()
set(content "// Generated from resources/templates by tools/embed_files.cmake: do not edit.
#include <cstddef>

#include \"docs/default_templates.h\"

namespace rarove::docs {
namespace {
${body}}  // namespace

extern const EmbeddedFile kEmbeddedTemplates[];
extern const std::size_t kEmbeddedTemplateCount;
const EmbeddedFile kEmbeddedTemplates[] = {
${table}};
const std::size_t kEmbeddedTemplateCount = ${count};

}  // namespace rarove::docs
")
# Rewritten only when it changes, so a rerun does not rebuild the core.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
