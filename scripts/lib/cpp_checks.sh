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

# clang-tidy over our sources, one translation unit per process, $1 at a time (default: the
# machine's cores), any finding failing the check. Only files with findings are printed
# (clang-tidy itself counts the warnings it suppressed in every file), then a summary.
virelant_tidy_check() {
  local db=out/dev/compile_commands.json jobs=${1:-$(nproc)}
  if [[ ! -f "$db" ]]; then
    echo "clang-tidy: $db is missing (configure the dev preset first)"
    return 1
  fi
  local files
  mapfile -t files < <(git ls-files -- '*.cpp' | grep -E "$VIRELANT_TIDY_FOLDERS")
  local faults
  faults=$(mktemp -d)
  printf '%s\n' "${files[@]}" |
    xargs -r -n 1 -P "$jobs" bash -c '
      out=$(clang-tidy -p out/dev --quiet --warnings-as-errors="*" \
        --extra-arg=-Wno-unknown-warning-option "$1" 2>&1) && exit 0
      printf "%s\n" "$out" | grep -v -E "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$"
      touch "$0/$$"
      exit 1' "$faults"
  local bad
  bad=$(find "$faults" -type f | wc -l)
  rm -rf "$faults"
  if ((bad > 0)); then
    echo "clang-tidy: findings in $bad of ${#files[@]} files"
    return 1
  fi
  echo "clang-tidy: ${#files[@]} files, no findings"
}
