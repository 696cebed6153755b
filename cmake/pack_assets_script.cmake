# Script mode: cmake -DROOT=.. -DTREE=.. -DASM=.. -DTABLE=.. -DNAME=.. -DFUNCTION=.. -P pack_assets_script.cmake
# Files are recorded under their path relative to ROOT (so "frontend/dist/index.html");
# the shell's asset handler finds the folder holding index.html by itself.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/${TREE}/*)
list(SORT files)

set(asm "/* Generated: packed files of ${TREE}. */\n.section .rodata\n")
set(decls "")
set(rows "")
set(digest "")
set(i 0)
foreach(f IN LISTS files)
  file(SHA256 ${ROOT}/${f} sum)
  string(APPEND digest "${f}:${sum}\n")
  string(APPEND asm ".balign 16\n.global ${NAME}_${i}\n${NAME}_${i}:\n.incbin \"${ROOT}/${f}\"\n")
  string(APPEND asm ".global ${NAME}_${i}_end\n${NAME}_${i}_end:\n")
  string(APPEND decls "extern const unsigned char ${NAME}_${i}[];\nextern const unsigned char ${NAME}_${i}_end[];\n")
  string(APPEND rows "    {\"${f}\", ${NAME}_${i}, ${NAME}_${i}_end},\n")
  math(EXPR i "${i} + 1")
endforeach()
if(i EQUAL 0)
  message(WARNING "pack: ${ROOT}/${TREE} is empty or missing; the program will serve nothing")
endif()
string(SHA256 digestSum "${digest}")
# The digest makes the assembly change whenever any packed byte changes, so
# the build re-assembles it even when file names stay the same.
string(APPEND asm "/* content digest ${digestSum} */\n.section .note.GNU-stack,\"\",@progbits\n")

set(table "// Generated: the table of packed files of ${TREE}.\n#include \"webshell/assets.h\"\n\nextern \"C\" {\n${decls}}\n\n")
string(APPEND table "namespace virelant {\nwebshell::PackedFiles ${FUNCTION}() {\n    static const webshell::PackedFileRef kFiles[] = {\n${rows}        {nullptr, nullptr, nullptr},\n    };\n")
string(APPEND table "    return webshell::PackedFiles(kFiles, ${i});\n}\n}  // namespace virelant\n")

# Write only on change so an unchanged interface does not relink the host.
foreach(pair "ASM;asm" "TABLE;table")
  list(GET pair 0 var)
  list(GET pair 1 content)
  set(old "")
  if(EXISTS ${${var}})
    file(READ ${${var}} old)
  endif()
  if(NOT old STREQUAL "${${content}}")
    file(WRITE ${${var}} "${${content}}")
  endif()
endforeach()
