#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_package_rpm.sh SOURCE BUILD: tools/package_rpm.sh, in a copy of
# SOURCE, makes an RPM of each Linux target of the table from a release
# folder of static tarballs of BUILD's static programs, signed with a
# throwaway key; each passes check_rpm.sh (signed, installs, verifies, runs,
# rpmlint clean); made again unsigned, elsewhere, later, under another
# umask, time zone and host name, each is the same but for its signature; its URL is
# doc/home's home page, and none where doc/home gives none; a pre-release
# keeps its ~, which rpm orders before the release.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# shellcheck source=../support/packages.sh
. "$(dirname "$0")/../support/packages.sh"
source=$1 build=$2
need rpmbuild rpm
need rpmsign rpm
need gpg gnupg
need dpkg-parsechangelog dpkg-dev
here=$(dirname "$0")
GNUPGHOME=$tmp/gnupg
export GNUPGHOME
mkdir -m 0700 "$GNUPGHOME"
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$tmp"' EXIT
key='rpm-check@mocktest.invalid'
gpg --batch --quiet --passphrase '' --quick-gen-key "rpm check <$key>" ed25519 sign never 2>/dev/null
fingerprint=$(gpg --with-colons --list-keys "$key" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --export "$key" >"$tmp/key.gpg"
tree=$tmp/tree
copy_tree "$source" "$tree"
targets=$(cmake -P "$tree/cmake/targets.cmake" name runner)
version=$(dpkg-parsechangelog -l "$tree/doc/changelog" -SVersion)
printf '# Where mocktest lives.\nhomepage=http://127.0.0.1/mocktest/\nrepository=\ndownload=\n' >"$tree/doc/home"
one=$tmp/one
static_tarballs "$version" "$one" "$build"
"$tree/tools/package_rpm.sh" "$one" "$fingerprint" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the signed RPMs were not made"; }
# Each judged side by side; the programs take their time.
mkdir "$tmp/logs"
for name in $linux; do
	runner=$(echo "$targets" | awk -v n="$name" '$1 == n { print $2 }')
	rpm=mocktest-$version-1.$(sh "$tree/tools/package_rpm.sh" --arch "$name").rpm
	(
		code=0
		sh "$here/check_rpm.sh" "$one/$rpm" "$name" "$runner" "$tmp/key.gpg" "$tree" >"$tmp/logs/$name" 2>&1 || code=$?
		echo "$code" >"$tmp/logs/$name.status"
	) &
done

# Again, unsigned, elsewhere, a second later, under umask 077, in Tokyo,
# on a machine of another name where one can be had.
sleep 1
two=$tmp/elsewhere/two
static_tarballs "$version" "$two" "$build"
# elsewhere COMMAND ARG...: COMMAND, on a machine named elsewhere.invalid.
elsewhere() {
	if unshare --uts true 2>/dev/null; then
		unshare --uts sh -c 'hostname elsewhere.invalid && exec "$@"' sh "$@"
	else
		echo "made again under this machine's own name: no unshare --uts here"
		"$@"
	fi
}
(umask 077 && TZ=Asia/Tokyo && export TZ && elsewhere "$tree/tools/package_rpm.sh" "$two") >"$tmp/out" 2>&1 ||
	{ cat "$tmp/out"; fail "the unsigned RPMs were not made"; }
for name in $linux; do
	rpm=mocktest-$version-1.$(sh "$tree/tools/package_rpm.sh" --arch "$name").rpm
	rpm_content "$one/$rpm" >"$tmp/signed" || fail "$rpm: not an RPM"
	rpm_content "$two/$rpm" >"$tmp/unsigned" || fail "$rpm, unsigned: not an RPM"
	cmp -s "$tmp/signed" "$tmp/unsigned" || fail "$rpm is not the same made again"
	[ "$(rpm -qp --qf '%{URL}' "$one/$rpm" 2>/dev/null)" = http://127.0.0.1/mocktest/ ] ||
		fail "$rpm does not give doc/home's home page"
done

# No home page, and a pre-release.
sed -i 's|^homepage=.*|homepage=|' "$tree/doc/home"
{
	printf 'mocktest (1.1.0~rc1) unstable; urgency=medium\n\n  * A pre-release.\n\n'
	printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$(date -u -R -d '-1 day')"
	cat "$source/doc/changelog"
} >"$tree/doc/changelog"
three=$tmp/three
static_tarballs 1.1.0~rc1 "$three" "$build"
"$tree/tools/package_rpm.sh" "$three" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the pre-release's RPMs were not made"; }
rpm=$three/mocktest-1.1.0~rc1-1.x86_64.rpm
[ "$(rpm -qp --qf '%{VERSION} %{URL}' "$rpm" 2>/dev/null)" = "1.1.0~rc1 (none)" ] ||
	fail "the pre-release's RPM is not 1.1.0~rc1 with no URL: $(rpm -qp --qf '%{VERSION} %{URL}' "$rpm" 2>&1)"
[ "$(rpm --eval '%{lua: print(rpm.vercmp("1.1.0~rc1", "1.1.0"))}')" = -1 ] ||
	fail "rpm does not order 1.1.0~rc1 before 1.1.0"

wait
for name in $linux; do
	if [ "$(cat "$tmp/logs/$name.status")" != 0 ]; then
		sed 's/^/  /' "$tmp/logs/$name"
		fail "the RPM of $name fails its check"
	fi
done
exit $status
