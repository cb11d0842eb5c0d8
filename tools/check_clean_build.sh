#!/bin/sh
# check_clean_build.sh: the Debian source package of the last commit (its
# source tarball, as the release makes it, and debian/) builds with
# pbuilder, in a fresh minimal Debian of this machine's release that has
# only build-essential and the package's Build-Depends, and the
# autopkgtests of debian/tests pass on the package there, installed as a
# user installs it. A missing Build-Depends fails here, even where this
# machine has the tool. Needs root and pbuilder, and reaches Debian's
# archive; takes a few minutes: a tool of CI's (.ci/run), not a check of
# the suite.
support=$(dirname "$0")/../tests/support
# shellcheck source=../tests/support/check.sh
. "$support/check.sh"
need dpkg-parsechangelog dpkg-dev
need pbuilder
[ "$(id -u)" = 0 ] || skip "pbuilder needs root"
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
# shellcheck source=version.sh
. "$source/tools/version.sh"
unset SOURCE_DATE_EPOCH MOCKTEST_SIGNING_KEY
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
package_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
hook=/usr/share/doc/pbuilder/examples/B20autopkgtest
[ -f "$hook" ] || { echo "no $hook, pbuilder's hook that runs autopkgtest"; exit 1; }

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

. /etc/os-release
mkdir "$tmp/hooks" "$tmp/result"
cp "$hook" "$tmp/hooks/"
pbuilder create --basetgz "$tmp/base.tgz" --distribution "$VERSION_CODENAME" \
	>"$tmp/create.log" 2>&1 || { tail -n 20 "$tmp/create.log"; echo "pbuilder create failed"; exit 1; }
pbuilder build --basetgz "$tmp/base.tgz" --buildresult "$tmp/result" --hookdir "$tmp/hooks" \
	"$tmp/source/mocktest_$package_version.dsc" >"$tmp/build.log" 2>&1 ||
	{ tail -n 40 "$tmp/build.log"; echo "pbuilder build failed"; exit 1; }
deb=mocktest_${package_version}_$(dpkg --print-architecture).deb
[ -f "$tmp/result/$deb" ] || { ls "$tmp/result"; fail "no $deb"; }
sed -n '/@@@@* summary/,$p' "$tmp/build.log"
grep -Eq '^pace-on-a-terminal +PASS' "$tmp/build.log" && grep -Eq '^output-in-a-file +PASS' "$tmp/build.log" ||
	fail "the autopkgtests did not pass"
exit $status
