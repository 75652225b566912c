# The Debian packages of tools/packages.txt, for scripts that source this file.
# Sets `packages` to all of them and `missing_packages` to those not installed.
packages_file="$(dirname "${BASH_SOURCE[0]}")/packages.txt"
mapfile -t packages < <(sed 's/#.*//' "$packages_file" | tr -s ' \t' '\n' | sed '/^$/d')
missing_packages=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    missing_packages+=("$package")
  fi
done
