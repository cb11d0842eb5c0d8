#!/bin/sh
# check_packager_build.sh SOURCE: configured as a distribution does, with
# CMAKE_BUILD_TYPE=None and the flags of dpkg-buildflags, mocktest builds
# without GoogleTest; every one of those flags reaches each compile and the
# link, and nothing that the build adds after them undoes one. Debian's
# blhc judges the build log for the hardening flags, and the log's command
# lines are read here for the rest of the flags, and for the 64-bit file
# offsets and times that the build must still ask for.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$1
need dpkg-buildflags dpkg-dev
need blhc blhc

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake -S "$source" -B "$tmp/build" -G Ninja \
	-DCMAKE_BUILD_TYPE=None -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
# blhc reads a log from where dpkg-buildpackage names the architecture.
arch=$(dpkg --print-architecture)
echo "dpkg-buildpackage: info: host architecture $arch" >"$tmp/log"
cmake --build "$tmp/build" --verbose >>"$tmp/log"

# --debian: GCC makes PIEs on Debian unasked, as hardening-check finds on
# the packages (check_deb.sh).
blhc --debian --bindnow "$tmp/log" || fail "blhc finds hardening flags missing or undone"

# check KIND LINES FLAGS: each of FLAGS on each of LINES, and no later
# flag that sets the same thing otherwise: -O1 after -O2, -fno-X after -fX,
# -UX or -DX=1 after -DX=2, -Wl,-z,lazy after -Wl,-z,now.
check() {
	awk -v kind="$1" -v flags="$3" '
	# What a flag sets: its name, without "no-" or "=VALUE"; -Wl, flags
	# arrive here one linker option at a time.
	function setting(f) {
		if (f ~ /^-O/) return "-O"
		if (f ~ /^-g/) return "-g"
		if (f ~ /^-[DU]/) { sub(/=.*/, "", f); return "-D" substr(f, 3) }
		if (f ~ /^-W(no-)?error=/) { sub(/^-W(no-)?error=/, "", f); return "-Werror=" f }
		if (f ~ /^-(no-)?pie$/) return "-pie"
		if (f ~ /^-f(no-)?stack-protector/) return "-fstack-protector"
		if (f ~ /^-z,(now|lazy)$/) return "-z,now"
		if (f ~ /^-z,/) { sub(/^-z,(no)?/, "", f); return "-z," f }
		if (f ~ /^--(no-)?/) { sub(/^--(no-)?/, "", f); return "--" f }
		if (f ~ /^-[fWm]no-/) f = substr(f, 1, 2) substr(f, 6)
		sub(/=.*/, "", f)
		return f
	}
	# Splits a command line into words, each -Wl, option into its own.
	function words(line, w,   n, i, m, parts, j, k, pieces) {
		n = split(line, parts, " ")
		m = 0
		for (i = 1; i <= n; i++) {
			if (parts[i] ~ /^-Wl,/) {
				gsub(/,-z,/, ",-z@", parts[i])
				k = split(substr(parts[i], 5), pieces, ",")
				for (j = 1; j <= k; j++) {
					w[++m] = pieces[j]
					sub(/@/, ",", w[m])
				}
			} else {
				w[++m] = parts[i]
			}
		}
		return m
	}
	BEGIN {
		wanted_count = words(flags, wanted)
	}
	{
		n = words($0, w)
		lines++
		for (i = 1; i <= wanted_count; i++) {
			f = wanted[i]
			last = 0
			for (j = 1; j <= n; j++)
				if (w[j] == f) last = j
			if (!last) {
				printf "%s: %s missing from: %s\n", kind, f, $0
				bad = 1
				continue
			}
			for (j = last + 1; j <= n; j++)
				if (w[j] != f && setting(w[j]) == setting(f)) {
					printf "%s: %s undoes %s in: %s\n", kind, w[j], f, $0
					bad = 1
				}
		}
	}
	END {
		if (!lines) { print kind ": no such command in the log"; bad = 1 }
		exit bad
	}' <<EOF || status=1
$2
EOF
}
check compile "$(grep -e ' -c .*[.]cpp$' "$tmp/log")" \
	"$cxxflags -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64"
check link "$(grep -e ' -o mocktest ' "$tmp/log")" "$cxxflags $ldflags"
exit $status
