# The Debian packages of tools/packages.txt, for scripts that source this file.
# Sets `build_packages` to those that building the tool needs and `packages` to all of them;
# `missing_from NAME...` prints the given packages that are not installed, one a line, and
# `not_in_archive NAME...` those that apt cannot have for this machine's architecture.
packages_file="$(dirname "${BASH_SOURCE[0]}")/packages.txt"

# The package names under the given headings ("build", "tests"), in the file's order.
packages_under() {
  sed 's/#.*//' "$packages_file" | awk -v wanted=" $* " '
    /^\[.*\]$/ { heading = substr($0, 2, length($0) - 2); next }
    index(wanted, " " heading " ") { for (i = 1; i <= NF; i++) print $i }'
}

# Node and npm count as there when their commands are, from whichever package: another
# vendor's nodejs brings npm with it, and Debian's npm cannot be installed beside it.
declare -A command_of=([nodejs]=node [npm]=npm)

missing_from() {
  local package
  for package in "$@"; do
    if [ -n "${command_of[$package]:-}" ] && command -v "${command_of[$package]}" > /dev/null; then
      continue
    fi
    if ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
      echo "$package"
    fi
  done
}

# A package that Debian builds for some machines only (g++-multilib for the PC's, a cross
# compiler for every machine but its target) is one that apt knows no version of here. Where
# apt has read no archive yet (before the first apt-get update) it can tell nothing, and
# nothing is printed.
not_in_archive() {
  apt-cache policy 2> /dev/null | grep -q ' Packages$' || return 0
  local available package
  available=$(apt-cache policy "$@" 2> /dev/null | awk '
    /^[^ ].*:$/ { name = substr($0, 1, length($0) - 1) }
    /^  Candidate:/ && $2 != "(none)" { print name }')
  for package in "$@"; do
    grep -qxF -- "$package" <<< "$available" || echo "$package"
  done
}

mapfile -t build_packages < <(packages_under build)
mapfile -t packages < <(packages_under build tests)
