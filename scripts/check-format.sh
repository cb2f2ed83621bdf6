#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted as .clang-format says.
# Checks the files git knows of plus new ones not yet added (ignored ones left
# out), so a file fails here before its first commit.
#   scripts/check-format.sh            check
#   scripts/check-format.sh --fix      reformat the files that fail
set -euo pipefail
cd "$(dirname "$0")/.."
# .clang-format-ignore lists what is left alone, one pathspec a line.
excludes=()
if [[ -f .clang-format-ignore ]]; then
  while read -r pattern; do
    [[ -z $pattern || $pattern == \#* ]] || excludes+=(":(exclude)$pattern")
  done <.clang-format-ignore
fi
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' "${excludes[@]}")
existing=()
for file in "${files[@]}"; do
  [[ -f $file ]] && existing+=("$file")
done
((${#existing[@]})) || exit 0
if [[ ${1:-} == --fix ]]; then
  exec clang-format -i "${existing[@]}"
fi
if ! printf '%s\0' "${existing[@]}" | xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run --Werror; then
  echo "check-format: the files above are not formatted; run scripts/check-format.sh --fix" >&2
  exit 1
fi
