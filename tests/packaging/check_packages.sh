#!/usr/bin/env bash
# check_packages.sh <build dir> <package dir> <version> <architecture> <emulator or ""> <deliverable>...
#
# The two Debian packages cpack made from the build: each holds exactly its
# files for the right architecture; unpacked together into a temporary
# folder they form an installation root from which the packaged demo host
# starts every plug-in, and each plug-in finds that root from its own path.
# The root a plug-in found shows in what the dynamic loader reports
# (LD_DEBUG=files): the plug-in itself loads the optional run-time library
# <root>/lib/libshared-trace-relay.so. KELODIR5 and KELODIR5_32 point
# elsewhere, so a root taken from the environment would show. Finally
# `cmake --install` lays out the same files.
set -euo pipefail
build=$1 packages=$2 version=$3 arch=$4 emulator=$5
shift 5
deliverables=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

plugins_deb=$packages/kelo-applets_${version}_${arch}.deb
sim_deb=$packages/kelo-applets-sim_${version}_${arch}.deb
for deb in "$plugins_deb" "$sim_deb"; do
  [[ -f $deb ]] || { echo "FAIL: no package $deb" >&2; exit 1; }
  [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "$deb: architecture $(dpkg-deb -f "$deb" Architecture), not $arch"
done
[[ $(dpkg-deb -f "$plugins_deb" Depends) == *"kelo-applets-sim (= $version)"* ]] ||
  fail "the plug-in package does not depend on the stand-ins it links: $(dpkg-deb -f "$plugins_deb" Depends)"

# The files of a package, or of a folder, as paths below the root.
package_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./opt/kelo/||' | sort; }
folder_files() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

expected_plugins=$(for d in "${deliverables[@]}"; do echo "lib/lib$d.so"; done | sort)
expected_sim=$(printf '%s\n' bin/appletctl lib/libdsgnrt.so lib/libhostlib5.so lib/libkelo_hw.so \
  lib/libshared-trace-relay.so | sort)
[[ $(package_files "$plugins_deb") == "$expected_plugins" ]] ||
  fail "the plug-in package holds:"$'\n'"$(package_files "$plugins_deb")"$'\n'"instead of:"$'\n'"$expected_plugins"
[[ $(package_files "$sim_deb") == "$expected_sim" ]] ||
  fail "the stand-in package holds:"$'\n'"$(package_files "$sim_deb")"$'\n'"instead of:"$'\n'"$expected_sim"

# Starts <deliverable> with the demo host of <root> and checks where the
# plug-in, and the run-time library it chose, came from.
check_root() {
  local root=$1 d=$2 out log=$tmp/loader.log
  if ! out=$(cd "$tmp" && env -u LD_LIBRARY_PATH KELODIR5=/nonexistent KELODIR5_32=/nonexistent LD_DEBUG=files \
    $emulator "$root/bin/appletctl" "$d" info 2>"$log"); then
    fail "$d does not start from $root:"$'\n'"$(grep -v '^ *[0-9]*:' "$log")"
    return
  fi
  grep -q "^type: *$d\$" <<<"$out" || fail "$d: appletctl info printed:"$'\n'"$out"
  grep -qF "calling init: $root/lib/lib$d.so" "$log" || fail "$d: the plug-in was not loaded from $root/lib"
  grep -qF "file=$root/lib/libshared-trace-relay.so [0];  dynamically loaded by $root/lib/lib$d.so" "$log" ||
    fail "$d: the plug-in did not look for its run-time libraries in $root/lib:"$'\n'"$(grep -F 'trace-relay' "$log")"
  grep -qF "calling init: $root/lib/libshared-trace-relay.so" "$log" || fail "$d: $root/lib/libshared-trace-relay.so not loaded"
  if grep -F "$build/" "$log" >&2; then fail "$d: the lines above load from the build tree"; fi
}

dpkg-deb -x "$plugins_deb" "$tmp/unpacked"
dpkg-deb -x "$sim_deb" "$tmp/unpacked"
for d in "${deliverables[@]}"; do
  check_root "$tmp/unpacked/opt/kelo" "$d"
done

cmake --install "$build" --prefix "$tmp/installed" --strip >/dev/null
installed=$(folder_files "$tmp/installed")
expected=$(printf '%s\n%s\n' "$expected_plugins" "$expected_sim" | sort)
[[ $installed == "$expected" ]] || fail "cmake --install wrote:"$'\n'"$installed"$'\n'"instead of:"$'\n'"$expected"
check_root "$tmp/installed" "${deliverables[0]}"

exit $failed
