# The C++ format and lint checks of scripts/test. Sourced; run from the
# repository root after the dev preset has been configured (clang-tidy reads
# out/dev/compile_commands.json).

# Our own C++ sources and headers, as git tracks them (the interface's
# packages and the build folder hold none of ours).
virelant_cpp_files() {
  git ls-files -- '*.cpp' '*.h' | grep -v -E '^(frontend|out)/'
}

# Every tracked C++ file must already be formatted by .clang-format.
virelant_format_check() {
  virelant_cpp_files | xargs -r clang-format --dry-run -Werror
}

# The folders whose sources clang-tidy checks, translation unit by unit; their
# headers are checked through them (HeaderFilterRegex in .clang-tidy). The
# stand-in has a .clang-tidy of its own: its naming rules only.
VIRELANT_TIDY_FOLDERS='^(host|webshell|devserver|tests/unit|tests/services|tests/support)/'

# clang-tidy over our sources, two at a time (the machine has two cores),
# any finding failing the check.
virelant_tidy_check() {
  local db=out/dev/compile_commands.json
  if [[ ! -f "$db" ]]; then
    echo "clang-tidy: $db is missing (configure the dev preset first)"
    return 1
  fi
  git ls-files -- '*.cpp' | grep -E "$VIRELANT_TIDY_FOLDERS" |
    xargs -r -n 1 -P 2 clang-tidy -p out/dev --quiet --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option
}
