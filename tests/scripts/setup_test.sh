#!/usr/bin/env bash
# The install step of the README's two commands and of CI, run against
# stand-ins for dpkg-query, apt-get, sudo and cmake placed first on PATH:
# installed packages are left alone, the others (missing, or removed with
# their configuration files left) are installed, and each command runs the
# step before it builds anything.
#   setup_test.sh <source folder>
set -euo pipefail
root=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
export LOG=$stubs/log PATH="$stubs:$PATH"

# dpkg-query -W -f=<format> <package>...: the state of each package in the
# format "<name>=<state> "; unknown packages (in $MISSING) fail the query.
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
shift 2
rc=0
for pkg; do
  if [[ " $MISSING " == *" $pkg "* ]]; then echo "no packages found matching $pkg" >&2; rc=1
  elif [[ " $REMOVED " == *" $pkg "* ]]; then printf '%s=config-files ' "$pkg"
  else printf '%s=installed ' "$pkg"; fi
done
exit $rc
STUB
# apt-get logs its arguments; an install fails when $FAIL_INSTALL is set, so
# a command that goes on after its install step would reach cmake.
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$LOG"
[[ -z ${FAIL_INSTALL:-} || $1 != install ]]
STUB
printf '#!/usr/bin/env bash\necho "sudo $1 $2" >>"$LOG"\nexec "$@"\n' >"$stubs/sudo"
printf '#!/usr/bin/env bash\necho "cmake $*" >>"$LOG"\nexit 1\n' >"$stubs/cmake"
chmod +x "$stubs"/*

failures=0
# check <description> <expected log> <command...>: runs the command with an
# empty log and compares the log (sudo lines dropped: root runs apt-get
# directly, anyone else through sudo).
check() {
  local what=$1 expected=$2
  shift 2
  : >"$LOG"
  "$@" >/dev/null 2>&1 || true
  local got
  got=$(grep -v '^sudo ' "$LOG" || true)
  if [[ $got != "$expected" ]]; then
    printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$what" "${expected//$'\n'/ | }" "${got//$'\n'/ | }"
    failures=$((failures + 1))
  fi
}

update='apt-get update -qq'
install='apt-get install -y -qq --no-install-recommends'
check "nothing to do when everything is installed" "" \
  env MISSING= REMOVED= "$root/scripts/setup"
check "only what is missing or removed is installed" "$update"$'\n'"$install qemu-user clang" \
  env MISSING=clang REMOVED=qemu-user "$root/scripts/setup"
for command in scripts/demo scripts/test-all .ci/run; do
  check "$command installs before it builds" "$update"$'\n'"$install libboost-dev" \
    env MISSING=libboost-dev REMOVED= FAIL_INSTALL=1 "$root/$command"
done
check "scripts/demo builds when everything is installed" "cmake --preset native" \
  env MISSING= REMOVED= "$root/scripts/demo"

((failures == 0)) && echo "all set-up checks passed"
((failures == 0))
