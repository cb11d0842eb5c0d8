#!/bin/sh
# check_packager_build.sh SOURCE: configured as a distribution does, with
# CMAKE_BUILD_TYPE=None and the flags of dpkg-buildflags, mocktest builds
# without GoogleTest and with those flags, and adds none that change the
# code: besides them, only the C++ standard, warnings, 64-bit file offsets
# and times, and --as-needed.
. "$(dirname "$0")/../support/check.sh"
source=$1
need dpkg-buildflags dpkg-dev

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake -S "$source" -B "$tmp" -G Ninja -DCMAKE_BUILD_TYPE=None \
	-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build "$tmp" >/dev/null

# ninja_variable NAME STEP: the values that build.ninja gives NAME in the
# build steps whose outputs match STEP, one a line.
ninja_variable() {
	awk -v name="$1" -v step="$2" '/^build / { in_step = $2 ~ step }
		in_step && $1 == name && $2 == "=" { sub(/^ *[A-Z_]+ = /, ""); print }' \
		"$tmp/build.ninja" | tr -s ' ' | sort -u
}
want=$(echo "$cxxflags -Wall -Wextra -Wpedantic -std=c++17" | tr -s ' ')
got=$(ninja_variable FLAGS '[.]o:$')
[ "$got" = "$want" ] || { printf 'compile flags:\n%s\nnot:\n%s\n' "$got" "$want"; status=1; }
got=$(ninja_variable DEFINES '[.]o:$')
[ "$got" = "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64" ] || { printf 'defines: %s\n' "$got"; status=1; }
want=$(echo "$ldflags -Wl,--as-needed" | tr -s ' ')
got=$(ninja_variable LINK_FLAGS '^mocktest:$')
[ "$got" = "$want" ] || { printf 'link flags:\n%s\nnot:\n%s\n' "$got" "$want"; status=1; }
exit $status
