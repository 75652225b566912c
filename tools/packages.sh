# The Debian packages of tools/packages.txt, for scripts that source this file.
# Sets `build_packages` to those that building the tool needs and `packages` to all of them
# that this machine's architecture takes (`packages_elsewhere`: the others, with the reason);
# `missing_from NAME...` prints the given packages that are not installed, one a line, and
# `not_in_archive NAME...` those that apt cannot have for this machine's architecture.
packages_file="$(dirname "${BASH_SOURCE[0]}")/packages.txt"
machine_arch=$(dpkg --print-architecture 2> /dev/null || uname -m)

# The package names under the given headings ("build", "tests"), in the file's order: those
# for this machine's architecture, or with `packages_under --elsewhere HEADING...` the others,
# each with the architectures that it is for.
packages_under() {
  local elsewhere=0
  if [ "${1:-}" = --elsewhere ]; then
    elsewhere=1
    shift
  fi
  sed 's/#.*//' "$packages_file" | awk -v wanted=" $* " -v arch="$machine_arch" \
    -v elsewhere=$elsewhere '
    /^\[.*\]$/ { heading = substr($0, 2, length($0) - 2); next }
    !index(wanted, " " heading " ") || NF == 0 { next }
    {
      archs = ""
      for (i = 2; i <= NF; i++) archs = archs " " $i
      gsub(/[][]/, "", archs)
      archs = substr(archs, 2)
      if (archs == "") here = 1
      else if (archs ~ /^not /) here = index(" " substr(archs, 5) " ", " " arch " ") == 0
      else here = index(" " archs " ", " " arch " ") > 0
      if (here && !elsewhere) print $1
      if (!here && elsewhere) print $1 " (" (archs ~ /^not / ? "not for " substr(archs, 5) \
                                             : "only for " archs) ")"
    }'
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

# A package that Debian builds for some machines only (libc6-dev-i386 for the PC's, a cross
# compiler for every machine but its target) is one that apt knows no version of here. Where
# apt has read no archive yet (before the first apt-get update) it can tell nothing, and
# nothing is printed.
not_in_archive() {
  # grep reads all of it: with -q it would stop at the first match, and apt-cache, writing on
  # into the closed pipe, would fail the pipeline under pipefail now and then.
  apt-cache policy 2> /dev/null | grep ' Packages$' > /dev/null || return 0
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
mapfile -t packages_elsewhere < <(packages_under --elsewhere build tests)
