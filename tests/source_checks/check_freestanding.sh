#!/usr/bin/env bash
# app/ and console/ must build unchanged for DOS, where there is no C library: compile them as
# 16-bit freestanding code and make sure that they need nothing but each other and the few
# memory routines that the compiler itself emits calls to.
set -euo pipefail
root=$1
cxx=${CXX:-g++}
flags=(-std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -Os
       -Wall -Wextra -Werror -I"$root")

if ! echo '#include <string_view>' | "$cxx" -x c++ "${flags[@]}" -fsyntax-only - 2>/dev/null; then
  case $(uname -m) in
    x86_64 | i?86) echo "skipped: no 16-bit C++ headers here (Debian's lib32stdc++-12-dev and libc6-dev-i386)" ;;
    *) echo "skipped: the g++ of this $(uname -m) machine makes no 16-bit code for the PC" ;;
  esac
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

objects=$(mktemp -d)
trap 'rm -rf "$objects"' EXIT
for source in "$root"/app/*.cpp "$root"/console/*.cpp; do
  "$cxx" "${flags[@]}" -c "$source" -o "$objects/$(basename "$source").o"
done

nm --undefined-only --format=just-symbols "$objects"/*.o | sort -u > "$objects/needed"
nm --defined-only --format=just-symbols "$objects"/*.o | sort -u > "$objects/defined"
printf '%s\n' memcmp memcpy memmove memset strlen | sort > "$objects/allowed"
missing=$(comm -23 "$objects/needed" "$objects/defined" | comm -23 - "$objects/allowed")
if [ -n "$missing" ]; then
  echo "app/ and console/ call what DOS does not have:"
  echo "$missing" | c++filt
  exit 1
fi
echo "app/ and console/ build freestanding for 16-bit DOS"
