# Strict warnings, as errors, for the project's own targets only (never for
# third-party headers, which come in as SYSTEM includes).
function(virelant_warnings target)
  # C++ only: the same targets also assemble the packed files.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
    -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    # GCC 12 reports false -Wrestrict hits inside libstdc++'s std::string at
    # -O3 (GCC bug 105329); the warning says nothing about our code.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    # Null-dereference analysis is only trustworthy unoptimised: at -O3 GCC 12
    # flags inlined libstdc++ stream code. Debug builds (and CI) keep it.
    $<$<CONFIG:Debug>:-Wnull-dereference>>)
  if(VIRELANT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
