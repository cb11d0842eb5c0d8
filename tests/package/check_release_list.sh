#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_release_list.sh SOURCE DOC: the files that the release list of DOC
# (the list after "It makes:") promises for the systems, each Debian
# package with its .buildinfo, each static tarball and each zip, are those
# that SOURCE's cmake/targets.cmake calls for, no more and no fewer: a
# system or a package dropped from the table, or added to it, shows here
# before a release goes out without it.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$1 doc=$2
# From the source tarball, the table calls for no package.
need_packaging "$source"
targets=$(cmake -P "$source/cmake/targets.cmake" release) || { echo "cmake/targets.cmake fails"; exit 1; }
table=$(echo "$targets" | tr , '\n' | LC_ALL=C sort)

# The list, an item a line.
items=$(awk '/It makes:$/ { on = 1; next }
	on && /^$/ && item != "" { exit }
	on && /^- / { if (item != "") print item; item = substr($0, 3); next }
	on && /^  / { sub(/^ +/, ""); item = item " " $0 }
	END { if (item != "") print item }' "$doc")
[ -n "$items" ] || { echo "$doc: no list after \"It makes:\""; exit 1; }
# quoted TEXT: the words of TEXT between backquotes, a line each.
quoted() { echo "$1" | grep -o '`[^`]*`' | tr -d '`'; }
listed=$(echo "$items" | while IFS= read -r item; do
	case $item in
	*.deb*)
		# mocktest_PACKAGE_ARCH.deb, `_ARCH.deb` and `_ARCH.deb`.
		prefix=""
		for word in $(quoted "$item"); do
			case $word in
			mocktest_*.deb) prefix=${word%_*} deb=$word ;;
			_*.deb) deb=$prefix$word ;;
			*) continue ;;
			esac
			echo "$deb"
			case $item in *'`.buildinfo`'*) echo "${deb%.deb}.buildinfo" ;; esac
		done
		;;
	*-linux-*.tar.gz*)
		# mocktest-VERSION-linux-NAME.tar.gz, and the same for `NAME` ...:
		first=$(quoted "$item" | grep -- '-linux-.*\.tar\.gz$' | head -n 1)
		echo "$first"
		others=$(echo "$item" | sed -n 's/.*the same for \([^:]*\):.*/\1/p')
		for name in $(quoted "$others"); do
			echo "${first%-linux-*}-linux-$name.tar.gz"
		done
		;;
	*.zip*) quoted "$item" | grep '\.zip$' ;;
	esac
done)
# The list writes VERSION for the release notes' version, and PACKAGE for
# the Debian packaging's.
need dpkg-parsechangelog dpkg-dev
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
package=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
listed=$(echo "$listed" | sed -e "s/VERSION/$version/" -e "s/PACKAGE/$package/" | LC_ALL=C sort)

echo "$listed" >"$tmp/listed"
echo "$table" >"$tmp/table"
for file in $(LC_ALL=C comm -23 "$tmp/listed" "$tmp/table"); do
	fail "$doc lists $file, which cmake/targets.cmake calls for on no system"
done
for file in $(LC_ALL=C comm -13 "$tmp/listed" "$tmp/table"); do
	fail "cmake/targets.cmake calls for $file, which $doc does not list"
done
exit $status
