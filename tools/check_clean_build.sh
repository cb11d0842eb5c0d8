#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# check_clean_build.sh [RELEASE]: the Debian source package of the last
# commit (its source tarball, as the release makes it, and debian/) builds
# as Debian's buildds build it (tools/sbuild.sh): by sbuild, in a fresh
# chroot of this machine's release (or Debian RELEASE: bookworm, trixie...)
# that mmdebstrap makes, with only build-essential and the package's
# Build-Depends; and the autopkgtests of debian/tests pass on the package
# there, installed as a user installs it. A missing Build-Depends fails
# here, even where this machine has the tool. Needs sbuild, mmdebstrap,
# uidmap, autopkgtest and subordinate ids for the user (tools/setup.sh ci),
# and reaches Debian's archive; takes a few minutes: a tool of CI's
# (.ci/run), not a check of the suite.
support=$(dirname "$0")/../tests/support
# shellcheck source=../tests/support/check.sh
. "$support/check.sh"
need dpkg-parsechangelog dpkg-dev
need sbuild
need mmdebstrap
need autopkgtest
need newuidmap uidmap
need ip iproute2
grep -q "^$(id -un):" /etc/subuid && grep -q "^$(id -un):" /etc/subgid ||
	skip "$(id -un) has no subordinate ids in /etc/subuid and /etc/subgid, which sbuild's unshare mode needs (tools/setup.sh ci)"
# The kernel makes no user namespace for a process in a chroot.
said=$(unshare --user true 2>&1) ||
	skip "sbuild's unshare mode needs a user namespace, and here: $said"
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
# shellcheck source=version.sh
. "$source/tools/version.sh"
unset SOURCE_DATE_EPOCH MOCKTEST_SIGNING_KEY
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
package_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)

# The source package, as a distribution makes it from the tarball: that of
# a clone with no tags (a commit after a release's tag is no release of
# its version), but the release's own where the packaging is new.
git clone -q --no-tags "$source" "$tmp/clone"
if new_packaging "$source/debian/changelog"; then
	tag=$(upstream_tag "$version")
	git -C "$tmp/clone" fetch -q --depth=1 origin "refs/tags/$tag:refs/tags/$tag"
fi
# Nor a publication: no remote whose tags the release would meet.
git -C "$tmp/clone" remote remove origin
(cd "$tmp/clone" && tools/dist.sh source >/dev/null)
mkdir "$tmp/source"
orig=$tmp/source/$(orig_tarball "$version")
cp "$tmp/clone/dist/$(source_tarball "$version")" "$orig"
tar -x -C "$tmp/source" -f "$orig"
mkdir "$tmp/source/mocktest-$version/debian"
git -C "$source" archive HEAD:debian | tar -x -C "$tmp/source/mocktest-$version/debian"
(cd "$tmp/source" && dpkg-source -b "mocktest-$version" >/dev/null)

arch=$(dpkg --print-architecture)
mkdir "$tmp/result"
sh "$source/tools/sbuild.sh" --autopkgtest ${1:+"--release=$1"} "$tmp/source/mocktest_$package_version.dsc" \
	"$tmp/result" "$arch" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "sbuild failed"; exit 1; }
cat "$tmp/build.log"
[ -f "$tmp/result/mocktest_${package_version}_$arch.deb" ] || { ls "$tmp/result"; fail "no package for $arch"; }
# Built where sbuild builds, in its chroot, not on this machine.
buildinfo=$tmp/result/mocktest_${package_version}_$arch.buildinfo
grep -E '^Build-Path:|^ (g\+\+|libc6-dev) ' "$buildinfo"
grep -q '^Build-Path: /build/' "$buildinfo" || fail "the .buildinfo names no build in sbuild's /build"
grep -Eq '^pace-on-a-terminal +PASS' "$tmp/build.log" && grep -Eq '^output-in-a-file +PASS' "$tmp/build.log" ||
	fail "the autopkgtests did not pass"
exit $status
