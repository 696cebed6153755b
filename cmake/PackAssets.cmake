# Packs a folder into the executable. At build time a script lists the folder
# and writes an assembly file that pulls every file in with .incbin (fast even
# for multi-megabyte bundles) plus a C++ table of paths and byte ranges.
set(VIRELANT_PACK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/pack_assets_script.cmake)

function(virelant_pack_assets)
  cmake_parse_arguments(ARG "" "NAME;FUNCTION;OUTPUT_DIR;ROOT;TREE;SOURCES_VAR" "DEPENDS" ${ARGN})
  set(asm ${ARG_OUTPUT_DIR}/${ARG_NAME}.S)
  set(table ${ARG_OUTPUT_DIR}/${ARG_NAME}.cpp)
  add_custom_command(
    OUTPUT ${asm} ${table}
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DTREE=${ARG_TREE}
            -DASM=${asm} -DTABLE=${table}
            -DNAME=${ARG_NAME} -DFUNCTION=${ARG_FUNCTION} -P ${VIRELANT_PACK_SCRIPT}
    DEPENDS ${ARG_DEPENDS} ${VIRELANT_PACK_SCRIPT}
    COMMENT "Packing ${ARG_TREE} into the executable"
    VERBATIM)
  set(${ARG_SOURCES_VAR} ${asm} ${table} PARENT_SCOPE)
endfunction()
