#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_setup.sh SOURCE: tools/setup.sh's report, against a made-up apt on
# an amd64 machine: apt-get, apt-cache, dpkg, dpkg-query and sudo are
# stand-ins on the PATH that keep their state in a scratch folder, so this
# machine's own apt is never reached and nothing is installed. setup.sh
# names as skipped only what the archive lacks, stops where the build's own
# tools are missing, and stops, with apt's reason and blaming no package,
# where apt can't work: another apt holding a lock, no source reached.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$(cd "$1" && pwd -P)
need bash
need cmake
state=$tmp/state bin=$tmp/bin
mkdir -p "$bin"
# The archive: every package with a name that Debian allows, but those in
# state/lacks; its lists are there once an update has reached it.
cat >"$bin/archive_has" <<FAKE
#!/bin/sh
echo "\$1" | grep -Eqx '[a-z0-9][a-z0-9+.-]+(:[a-z0-9]+)?' && ! grep -qxF "\$1" '$state/lacks'
FAKE
cat >"$bin/apt-get" <<FAKE
#!/bin/sh
apt=\$(cat '$state/apt')
case " \$* " in
*" update "*)
	case \$apt in
	lists-locked)
		echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
		exit 100 ;;
	unreachable)
		echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving 'deb.debian.org'" >&2
		case " \$* " in *" --error-on=any "*) echo "E: Some index files failed to download." >&2; exit 100 ;; esac
		echo "W: Some index files failed to download. They have been ignored, or old ones used instead." >&2
		exit 0 ;;
	esac
	touch '$state/lists' ;;
*" install "*)
	if [ "\$apt" = dpkg-locked ]; then
		echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
		exit 100
	fi
	for p; do
		case \$p in
		-* | install) ;;
		*) [ -e '$state/lists' ] && archive_has "\$p" || { echo "E: Unable to locate package \$p" >&2; exit 100; } ;;
		esac
	done
	for p; do
		case \$p in -* | install) ;; *) echo "\$p" >>'$state/installed' ;; esac
	done ;;
*) echo "apt-get \$*: not made up here" >&2; exit 100 ;;
esac
FAKE
cat >"$bin/apt-cache" <<FAKE
#!/bin/sh
candidate='(none)'
[ -e '$state/lists' ] && archive_has "\$2" && candidate=1.0-1
printf '%s:\n  Installed: (none)\n  Candidate: %s\n' "\$2" "\$candidate"
FAKE
cat >"$bin/dpkg-query" <<FAKE
#!/bin/sh
for p; do :; done
case \$p in
-f=*Package*) sed 's/\$/ install ok installed/' '$state/installed' ;;
-f=*Architecture*) sed 's/.*/amd64/' '$state/installed' ;;
*) grep -qxF "\$p" '$state/installed' || exit 1
	echo "install ok installed" ;;
esac
FAKE
cat >"$bin/dpkg" <<FAKE
#!/bin/sh
case \$1 in
--print-architecture) echo amd64 ;;
--print-foreign-architectures) cat '$state/foreign' ;;
--add-architecture) echo "\$2" >>'$state/foreign' ;;
*) echo "dpkg \$*: not made up here" >&2; exit 2 ;;
esac
FAKE
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
chmod +x "$bin"/*

# The cases: setup.sh's level, apt's state (works, lists-locked,
# dpkg-locked, unreachable), what the archive lacks, whether all that is
# wanted is installed already, setup.sh's status (0 or fails), and what its
# output must and must not hold.
while IFS='|' read -r name level apt lacks all_there outcome says never_says; do
	rm -rf "$state"
	mkdir "$state"
	echo "$apt" >"$state/apt"
	printf '%s\n' $lacks >"$state/lacks"
	: >"$state/installed"
	: >"$state/foreign"
	if [ "$all_there" = yes ]; then
		cp "$state/apt" "$state/apt.wanted"
		echo works >"$state/apt"
		MOCKTEST_SETUP_RECORD=$tmp/record PATH=$bin:$PATH bash "$source/tools/setup.sh" "$level" >/dev/null 2>&1 ||
			fail "$name: setup.sh $level fails where apt works"
		mv "$state/apt.wanted" "$state/apt"
	fi
	code=0
	MOCKTEST_SETUP_RECORD=$tmp/record PATH=$bin:$PATH bash "$source/tools/setup.sh" "$level" >"$tmp/out" 2>&1 || code=$?
	case $outcome in
	0) [ $code -eq 0 ] || fail "$name: setup.sh $level ends with $code, not 0" ;;
	fails) [ $code -ne 0 ] || fail "$name: setup.sh $level ends well" ;;
	esac
	[ -z "$says" ] || grep -qF -- "$says" "$tmp/out" || fail "$name: setup.sh $level does not say '$says'"
	[ -z "$never_says" ] || ! grep -qF -- "$never_says" "$tmp/out" ||
		fail "$name: setup.sh $level says '$never_says'"
	[ $status -eq 0 ] || { echo "$name: setup.sh said:"; tail -n 15 "$tmp/out"; }
done <<'CASES'
the whole suite, the archive whole|suite|works|||0||not installed
the whole suite, the archive without Wine|suite|works|wine64 wine32:i386 wine||0|not installed: wine64 wine32:i386 wine|the archive has no g++
the native suite, the archive without g++|native|works|g++||fails|g++ is needed to build mocktest|
another apt holding the lists' lock|native|lists-locked|||fails|/var/lib/apt/lists/lock|the archive has no
another apt holding dpkg's lock|native|dpkg-locked|||fails|/var/lib/dpkg/lock-frontend|not installed
another apt holding dpkg's lock, nothing missing|native|dpkg-locked||yes|0||lock
no source reached|native|unreachable|||fails|Failed to fetch|the archive has no
CASES
exit $status
