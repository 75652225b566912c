# The Debian packages of tools/packages.txt, for scripts that source this file.
# Sets `build_packages` to those that building the tool needs and `packages` to all of them;
# `missing_from NAME...` prints the given packages that are not installed, one a line.
packages_file="$(dirname "${BASH_SOURCE[0]}")/packages.txt"

# The package names under the given headings ("build", "tests"), in the file's order.
packages_under() {
  sed 's/#.*//' "$packages_file" | awk -v wanted=" $* " '
    /^\[.*\]$/ { heading = substr($0, 2, length($0) - 2); next }
    index(wanted, " " heading " ") { for (i = 1; i <= NF; i++) print $i }'
}

missing_from() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
      echo "$package"
    fi
  done
}

mapfile -t build_packages < <(packages_under build)
mapfile -t packages < <(packages_under build tests)
