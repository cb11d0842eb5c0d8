#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_rpm.sh RPM NAME RUNNER KEY SOURCE: the release's RPM of the table's
# NAME (tools/package_rpm.sh) is signed by the OpenPGP key in the file KEY
# (rpm -K passes in a root whose rpm knows that key alone), installs into
# that empty root without --nodeps (for another processor than this
# machine's, with --ignorearch alone), rpm -V finds nothing altered, the
# installed program runs to its end with the whole text and the status 52
# (under the qemu program RUNNER, or natively where RUNNER is -), and
# rpmlint, with the project's configuration, finds nothing.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
[ $# -eq 5 ] || { echo "usage: check_rpm.sh RPM NAME RUNNER KEY SOURCE"; exit 2; }
package=$1 name=$2 runner=$3 key=$4 source=$5
need rpm rpm
need rpmlint rpmlint
need gpg gnupg
[ "$runner" = - ] || need "$runner" qemu-user
# rpm keeps its database and keys where %_dbpath says (~/.rpmdb on Debian
# 12, the machine's /var/lib/rpm on 13): here, in this check's own.
HOME=$tmp/home
export HOME
mkdir "$HOME"
printf '%%_dbpath %s\n' "$tmp/rpmdb" >"$HOME/.rpmmacros"
arch=$(sh "$source/tools/package_rpm.sh" --arch "$name")
[ "$(rpm -qp --qf '%{NAME} %{ARCH}' "$package" 2>/dev/null)" = "mocktest $arch" ] ||
	fail "$package is not mocktest for $arch: $(rpm -qp --qf '%{NAME} %{ARCH}' "$package" 2>&1)"

# rpm imports an armoured key alone.
GNUPGHOME=$tmp/gnupg
export GNUPGHOME
mkdir -m 0700 "$GNUPGHOME"
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$tmp"' EXIT
gpg --batch --quiet --import "$key" 2>/dev/null
gpg --batch --armor --export >"$tmp/key.asc"
root=$tmp/root
mkdir "$root"
rpmkeys --root "$root" --import "$tmp/key.asc"
[ "$(rpm --root "$root" -qa gpg-pubkey | grep -c .)" = 1 ] || fail "the root's rpm knows other keys"
rpm --root "$root" -K "$package" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "rpm -K: $package is not signed by $key"; }

other=
[ "$arch" = "$(rpm --eval '%{_arch}')" ] || other=--ignorearch
# shellcheck disable=SC2086
rpm --root "$root" -i $other "$package" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "rpm -i: $package does not install"; }
rpm --root "$root" -V mocktest >"$tmp/out" 2>&1 && [ ! -s "$tmp/out" ] ||
	{ cat "$tmp/out"; fail "rpm -V: the installed files are not the package's"; }
program=$root/usr/bin/mocktest
if [ -x "$program" ]; then
	code=0
	if [ "$runner" = - ]; then
		"$program" >"$tmp/run" 2>&1 || code=$?
	else
		"$runner" "$program" >"$tmp/run" 2>&1 || code=$?
	fi
	[ "$code" = "$run_exit_status" ] || fail "the installed program ends with $code, not $run_exit_status"
	whole_run >"$tmp/want"
	same "$tmp/want" "$tmp/run" "the installed program's run" "$texts" || status=1
else
	fail "no /usr/bin/mocktest installed"
fi
# rpmlint checks the signature against the key in this check's own rpm.
rpmkeys --import "$tmp/key.asc"
# Clean: no error, and no warning either.
if ! rpmlint -c "$source/tools/rpmlint.toml" "$package" >"$tmp/out" 2>&1 || grep -q ': [EW]: ' "$tmp/out"; then
	cat "$tmp/out"
	fail "rpmlint finds fault with $package"
fi
exit $status
