#!/bin/sh
# check_source_package.sh SOURCE: SOURCE's files without debian/, as the
# source tarball has them, taken as a distribution takes them, as
# mocktest_VERSION.orig.tar.gz with debian/ beside them, make a Debian
# source package (3.0 (quilt), the upstream version with a Debian
# revision) that lintian --pedantic passes with no error or warning.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$(cd "$1" && pwd -P)
need_packaging "$source"
need dpkg-source dpkg-dev
need lintian
# shellcheck source=../../tools/version.sh
. "$source/tools/version.sh"
# lintian leaves files in the temporary folder; here they go with the rest.
TMPDIR=$tmp
export TMPDIR
unset SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
package_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
[ "$(cat "$source/debian/source/format")" = "3.0 (quilt)" ] || fail "debian/source/format is not 3.0 (quilt)"

tree=$tmp/mocktest-$version
copy_tree "$source" "$tree"
mv "$tree/debian" "$tmp/debian"
tar -C "$tmp" -czf "$tmp/$(orig_tarball "$version")" "mocktest-$version"
mv "$tmp/debian" "$tree/debian"
(cd "$tmp" && dpkg-source -b "mocktest-$version") >"$tmp/source.log" 2>&1 ||
	{ cat "$tmp/source.log"; echo "dpkg-source -b failed"; exit 1; }
lintian --pedantic --display-info --fail-on error,warning "$tmp/mocktest_$package_version.dsc" ||
	fail "lintian: errors or warnings in the source package"
exit $status
